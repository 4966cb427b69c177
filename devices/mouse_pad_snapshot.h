// What the mouse pad's page and `r730ctl mousepad show` show of a pad.
#pragma once

#include <memory>
#include <string>

#include "devices/device_snapshot.h"
#include "devices/mouse_pad_settings_block.h"
#include "profiles/profile_records.h"

class CZentrelMousePadDevice;

struct MousePadSnapshot : DeviceSnapshot {
    MousePadSnapshot() : DeviceSnapshot(DeviceKind::MousePad) {}
    LightInfo light;              // the light state of the profile
    std::string lightEffectName;  // "" when the effect list has no name for it
    PadBlock mirror{};            // the pad's block as the host mirrors it
    int activeProfile = 0;
    bool statusKnown = false;
    int phoneType = 0;  // status byte 5: 1 iPhone, 2 Samsung, 3 other, else none
};

MousePadSnapshot TakeMousePadSnapshot(CZentrelMousePadDevice& pad);
std::shared_ptr<const DeviceSnapshot> TakeMousePadSnapshotShared(CZentrelUSBDevice& device);
