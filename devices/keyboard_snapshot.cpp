#include "devices/keyboard_snapshot.h"

#include "devices/zentrel_keyboard_device.h"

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
    if (s.lightEffect >= 0 && static_cast<size_t>(s.lightEffect) < names.size())
        s.lightEffectName = names[static_cast<size_t>(s.lightEffect)];
    const KeyboardPositionMaps& maps = keyboard.PositionMaps();
    const std::vector<KeyEntry>& keys = keyboard.Keys();
    for (size_t j = 0; j < kKeyboardPositionCount; ++j) {
        KeyboardSnapshotKey& k = s.keys[j];
        k.hasKey = KeyboardPositionHasKey(j);
        if (j < keys.size()) {
            k.current = keys[j].current;
            k.factory = keys[j].defaultAssignment;
        }
        k.slot = maps.slot[j];
        k.led = maps.led[j];
    }
    return s;
}

std::shared_ptr<const DeviceSnapshot> TakeKeyboardSnapshotShared(CZentrelUSBDevice& device) {
    return std::make_shared<const KeyboardSnapshot>(
        TakeKeyboardSnapshot(static_cast<CZentrelKeyboardDevice&>(device)));
}
