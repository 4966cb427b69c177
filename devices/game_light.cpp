/*
 * Turns game events into light-state changes and undoes them later. GameEventLight and
 * GameReturnLight compute the new LightInfo from the current one. ApplyGameEvent and
 * ApplyGameReturn read the device's state, compute the change and pass it to ApplyLightInfo.
 * GameLightReturn holds the deadline for the return.
 */
#include "devices/game_light.h"

#include <cstring>

#include "devices/light_apply.h"
#include "devices/zentrel_usb_device.h"

bool IsGameEventName(const char* name) {
    for (const char* known : {"Game_Start", "Game_End", "Game_Kill", "Game_Death"})
        if (std::strcmp(name, known) == 0)
            return true;
    return false;
}

std::optional<LightInfo> GameEventLight(const LightInfo& light, int32_t w, uint32_t v) {
    LightInfo next = light;
    // byte(i) is byte i of v counted from the low end; v = 0x04030201 gives selectItem 1, light 2,
    // speed 3 and fx 4.
    const auto byte = [v](int i) { return static_cast<uint8_t>(v >> (8 * i)); };
    switch (w) {
        case 0:
            // Only this case records the effect to return to, so a w 1 or 2 event leaves the
            // earlier saved value in place.
            next.oldLedMode =
                light.selectItem >= 1 && light.selectItem <= 20 ? light.selectItem : uint8_t{1};
            next.selectItem = byte(0);
            next.light = byte(1);
            next.speed = byte(2);
            next.fx = byte(3);
            return next;
        case 1:
        case 2:
            next.selectItem = byte(0);
            return next;
        default:
            return std::nullopt;
    }
}

LightInfo GameReturnLight(const LightInfo& light) {
    LightInfo next = light;
    next.selectItem = light.oldLedMode;
    return next;
}

bool ApplyGameEvent(CZentrelUSBDevice& device, int32_t w, uint32_t v) {
    const std::optional<LightInfo> light = GameEventLight(device.LightState(), w, v);
    // Nothing is applied without profile data, even when the event itself would change the light.
    if (!light || !device.ProfileData())
        return false;
    ApplyLightInfo(device, *light);
    return true;
}

bool ApplyGameReturn(CZentrelUSBDevice& device) {
    if (!device.ProfileData())
        return false;
    ApplyLightInfo(device, GameReturnLight(device.LightState()));
    return true;
}

uint64_t GameLightReturn::RemainingMs(uint64_t nowMs) const {
    // Zero both when nothing is pending and once the deadline has passed; dueMs_ 5000 and nowMs
    // 3200 give 1800.
    if (!dueMs_ || nowMs >= *dueMs_)
        return 0;
    return *dueMs_ - nowMs;
}

bool GameLightReturn::TakeDue(uint64_t nowMs) {
    if (!dueMs_ || nowMs < *dueMs_)
        return false;
    // Clearing the deadline makes TakeDue report true only once per Start.
    dueMs_.reset();
    return true;
}
