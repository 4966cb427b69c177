/*
 * Carries one device's lighting effect over to a keyboard or mouse through the common effects.
 * SameModeLight maps the source's effect number to a common effect, then to the target's own
 * number. ApplySameMode checks the target with TakesSameMode and its open link first, then hands
 * the result to ApplyLightInfo.
 */
#include "devices/same_mode.h"

#include "devices/light_apply.h"
#include "devices/light_layout.h"
#include "devices/zentrel_usb_device.h"

std::optional<LightInfo> SameModeLight(DeviceKind source, const LightInfo& from, DeviceKind target,
                                       const LightInfo& current) {
    const std::optional<CommonEffect> common =
        CommonEffectOf(LightPanelType(source), from.selectItem);
    if (!common)
        return std::nullopt;
    const std::optional<int> effect = EffectForCommon(LightPanelType(target), *common);
    if (!effect)
        return std::nullopt;
    // Starting from the target's current state keeps every field not copied below, such as its
    // device-side mode and custom group.
    LightInfo light = current;
    light.selectItem = static_cast<uint8_t>(*effect);
    light.light = from.light;
    light.speed = from.speed;
    light.fx = from.fx;
    light.multiColor = from.multiColor;
    light.red = from.red;
    light.green = from.green;
    light.blue = from.blue;
    return light;
}

bool TakesSameMode(const CZentrelUSBDevice& target) {
    const DeviceKind kind = KindOf(target).kind;
    return kind == DeviceKind::Keyboard || kind == DeviceKind::Mouse;
}

bool ApplySameMode(CZentrelUSBDevice& target, DeviceKind source, const LightInfo& from) {
    if (!TakesSameMode(target) || !target.CommandLink().Opened())
        return false;
    const std::optional<LightInfo> light =
        SameModeLight(source, from, KindOf(target).kind, target.LightState());
    if (!light)
        return false;
    ApplyLightInfo(target, *light);
    return true;
}
