// What the headset's page and `r730ctl headset show` show of a headset.
#pragma once

#include <memory>
#include <string>

#include "devices/device_snapshot.h"
#include "devices/headset_sound.h"
#include "devices/mouse_pad_settings_block.h"
#include "profiles/profile_records.h"

class CZentrelHS6533Device;

struct HeadsetSnapshot : DeviceSnapshot {
    HeadsetSnapshot() : DeviceSnapshot(DeviceKind::Headset) {}
    LightInfo light;
    std::string lightEffectName;
    PadBlock mirror{};
    int activeProfile = 0;
    bool statusKnown = false;
    bool simulated = false;  // a simulated headset (its sound is a simulated chip's)
    HeadsetSoundState sound;
};

HeadsetSnapshot TakeHeadsetSnapshot(CZentrelHS6533Device& headset);
std::shared_ptr<const DeviceSnapshot> TakeHeadsetSnapshotShared(CZentrelUSBDevice& device);
