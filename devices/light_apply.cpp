/*
 * Carries lighting-editor changes between a device and its profile. ReadLightEditorData gathers
 * what the panel shows in one pass. The apply functions write into the profile, save it and clear
 * the command link's light pause, and ApplyLightInfo also updates the device's light state and
 * sends settings. SetOverlayItems only edits a list in memory, which is then handed to
 * ApplyOverlayList.
 */
#include "devices/light_apply.h"

#include <cerrno>

#include "devices/device_kind.h"
#include "devices/zentrel_usb_device.h"
#include "link/result_codes.h"
#include "profiles/basic_profile_data.h"

LightEditorData ReadLightEditorData(CZentrelUSBDevice& device) {
    LightEditorData d;
    d.panelType = LightPanelType(KindOf(device).kind);
    d.light = device.LightState();
    const LightLibraryLists& lists = device.Library();
    d.effectNames = lists.effectNames;
    d.visible = lists.visible;
    d.modes = lists.modes;
    d.customNames = lists.customNames;
    // Filled for all 256 byte values, so every effect number a selectItem can hold has an entry.
    d.playsCustom.resize(256);
    for (int n = 0; n < 256; ++n)
        d.playsCustom[static_cast<size_t>(n)] = device.PlaysCustomEffect(static_cast<uint8_t>(n));
    d.ledCount = device.LedCount();
    // Without a profile, valid stays false and audio, overlays and customItem keep their defaults
    // (customItem -1).
    if (CBasicProfiledata* profile = device.ProfileData()) {
        d.valid = true;
        d.audio = profile->GetAudioLightInfo();
        d.overlays = profile->GetLightList();
        d.customItem = profile->GetCustomEffectItem();
    }
    return d;
}

DeviceCommit ApplyLightInfo(CZentrelUSBDevice& device, const LightInfo& light) {
    CBasicProfiledata* profile = device.ProfileData();
    // Compared with the device's current effect before it changes: the same effect passes the
    // profile's CustomItem through, and a different effect passes -1, which clears it.
    const bool same = device.LightState().selectItem == light.selectItem;
    return ApplyLightInfo(device, light, profile && same ? profile->GetCustomEffectItem() : -1);
}

DeviceCommit ApplyLightInfo(CZentrelUSBDevice& device, const LightInfo& light, int customItem) {
    DeviceCommit c;
    CBasicProfiledata* profile = device.ProfileData();
    if (!profile) {
        c.saved = EINVAL;
        c.sent = kResultNoReply;
        return c;
    }
    // Packs four byte-sized values, lowest byte first; e.g. (2, 3, 1, 0) gives 0x00010302.
    const auto packed = [](uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
        return b0 | b1 << 8 | b2 << 16 | b3 << 24;
    };
    // Read before SetLightState so that the old third word is still there for the merge below.
    const std::array<uint32_t, 4> now = device.GetLightState();
    // The three bytes the light state does not use stay as they are.
    device.SetLightState(packed(light.selectItem, light.light, light.speed, light.fx),
                         packed(light.multiColor, light.red, light.green, light.blue),
                         (now[2] & 0x00FFFFFFu) | uint32_t{light.zzccLedMode} << 24,
                         packed(light.customGroup, light.oldLedMode, 0, 0));
    // The profile is set from the device's state after SetLightState, not from `light` directly.
    profile->SetLightInfo(device.LightState());
    profile->SetCustomEffectItem(customItem);
    // c.saved and c.sent are reported separately; a failed save does not stop the reload or the
    // send.
    c.saved = profile->Save();
    device.LoadLightSettings();
    c.sent = device.SendEditedSettings();
    device.CommandLink().SetLightPause(false);
    return c;
}

DeviceCommit ApplyAudioLight(CZentrelUSBDevice& device, const AudioLightInfo& audio) {
    DeviceCommit c;
    CBasicProfiledata* profile = device.ProfileData();
    if (!profile) {
        c.saved = EINVAL;
        return c;
    }
    profile->SetAudioLightInfo(audio);
    c.saved = profile->Save();
    c.sent = kResultOk;  // kept in the profile only
    device.CommandLink().SetLightPause(false);
    return c;
}

DeviceCommit ApplyOverlayList(CZentrelUSBDevice& device, const std::vector<LightListItem>& items) {
    DeviceCommit c;
    CBasicProfiledata* profile = device.ProfileData();
    if (!profile) {
        c.saved = EINVAL;
        return c;
    }
    profile->SetLightList(items);
    c.saved = profile->Save();
    // Reloaded so that the new overlays are drawn. Nothing reaches the device, which is why sent
    // is set to kResultOk.
    device.LoadLightSettings();
    c.sent = kResultOk;  // kept in the profile only
    device.CommandLink().SetLightPause(false);
    return c;
}

bool SetOverlayItems(std::vector<LightListItem>& list, const std::vector<size_t>& leds,
                     const LightListItem& item, size_t ledCount) {
    // All LEDs are checked before anything changes, so a refused call leaves the list untouched.
    for (size_t led : leds)
        if (led >= ledCount)
            return false;
    LightListItem none;
    none.mode = kOverlayNone;
    none.valid = 1;
    // Every existing item is marked valid, not only the ones being set.
    for (LightListItem& existing : list)
        existing.valid = 1;  // written as objects from now on
    LightListItem set = item;
    set.valid = 1;
    for (size_t led : leds) {
        // Growing fills the gap with kOverlayNone items; e.g. a 3-long list given LED 5 becomes 6
        // long, with places 3 and 4 set to none.
        if (list.size() <= led)
            list.resize(led + 1, none);
        list[led] = set;
    }
    return true;
}
