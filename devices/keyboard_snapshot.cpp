/*
 * Copies a keyboard device's state into a KeyboardSnapshot that holds no reference to the device.
 * It takes the system values and the option chosen for the polling rate and the repeat delay. It
 * also takes the profile and slot counts, the effect index with its name, each key position's
 * assignments with its slot and LED, and the macro names from the profile folder's macro.config.
 */
#include "devices/keyboard_snapshot.h"

#include "devices/zentrel_keyboard_device.h"
#include "profiles/json_file_util.h"

KeyboardSnapshot TakeKeyboardSnapshot(CZentrelKeyboardDevice& keyboard) {
    KeyboardSnapshot s;
    s.valid = keyboard.LayoutRead();
    s.throughReceiver = keyboard.ThroughReceiver();
    s.system = keyboard.System();
    s.pollingOption =
        CZentrelKeyboardDevice::OptionOf(s.system.pollingRate, kKeyboardPollingOptions);
    s.repeatDelayOption =
        CZentrelKeyboardDevice::OptionOf(s.system.repeatDelay, kKeyboardRepeatDelayOptions);
    s.activeProfile = keyboard.ActiveProfile();
    s.slotCount = keyboard.SlotCount();
    s.lightEffect = keyboard.LightState().selectItem;
    const std::vector<std::string>& names = keyboard.Library().effectNames;
    // The name is filled only for an index inside the effect name list; otherwise it stays empty.
    if (s.lightEffect >= 0 && static_cast<size_t>(s.lightEffect) < names.size())
        s.lightEffectName = names[static_cast<size_t>(s.lightEffect)];
    const KeyboardPositionMaps& maps = keyboard.PositionMaps();
    const std::vector<KeyEntry>& keys = keyboard.Keys();
    for (size_t j = 0; j < kKeyboardPositionCount; ++j) {
        KeyboardSnapshotKey& k = s.keys[j];
        k.hasKey = KeyboardPositionHasKey(j);
        // Positions past the end of the key list keep default assignments, but their slot and LED
        // still come from the position maps.
        if (j < keys.size()) {
            k.current = keys[j].current;
            k.factory = keys[j].defaultAssignment;
        }
        k.slot = maps.slot[j];
        k.led = maps.led[j];
    }
    const Json::Value config =
        CJsonFileUtil::ReadJsonFile(keyboard.ProfileFolder() + "macro.config")["MacroInfo"];
    // A missing or non-array MacroInfo leaves macroNames empty. An entry without a string
    // MacroName still takes a place, as an empty name, so the indices follow library order.
    if (config.isArray())
        for (const Json::Value& entry : config)
            s.macroNames.push_back(entry["MacroName"].isString() ? entry["MacroName"].asString()
                                                                 : std::string());
    return s;
}

std::shared_ptr<const DeviceSnapshot> TakeKeyboardSnapshotShared(CZentrelUSBDevice& device) {
    // The caller must pass a keyboard device, because static_cast does not check the type.
    return std::make_shared<const KeyboardSnapshot>(
        TakeKeyboardSnapshot(static_cast<CZentrelKeyboardDevice&>(device)));
}
