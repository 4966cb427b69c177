// What the keyboard's page and `r730ctl keyboard show|keys` show of a keyboard.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "devices/device_snapshot.h"
#include "devices/keyboard_layout.h"
#include "profiles/profile_records.h"

class CZentrelKeyboardDevice;

struct KeyboardSnapshotKey {
    bool hasKey = false;  // the position carries a key
    KeyAssignment current;
    KeyAssignment factory;  // the position's default in the profile
    uint8_t slot = kKeyboardUnmapped;
    uint8_t led = kKeyboardUnmapped;
};

struct KeyboardSnapshot : DeviceSnapshot {
    KeyboardSnapshot() : DeviceSnapshot(DeviceKind::Keyboard) {}
    KeyboardSystem system;
    // The options the page selects for the values.
    int pollingOption = 0;
    int repeatDelayOption = 0;
    int activeProfile = 0;
    size_t slotCount = 0;
    int lightEffect = 0;
    std::string lightEffectName;  // "" when the effect list has no name for it
    std::array<KeyboardSnapshotKey, kKeyboardPositionCount> keys{};
    std::vector<std::string> macroNames;  // the macro library, in library order
};

KeyboardSnapshot TakeKeyboardSnapshot(CZentrelKeyboardDevice& keyboard);
std::shared_ptr<const DeviceSnapshot> TakeKeyboardSnapshotShared(CZentrelUSBDevice& device);
