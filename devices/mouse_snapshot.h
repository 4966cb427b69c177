// What the mouse's page and `r730ctl mouse show` show of a mouse.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "devices/device_snapshot.h"
#include "devices/light_tables.h"
#include "devices/mouse_dpi.h"
#include "devices/mouse_profile_block.h"
#include "profiles/profile_records.h"

class CZentrelMouseDevice;

inline constexpr int kSnapshotStages = static_cast<int>(kMouseBlockStages);

struct MouseSnapshotStage {
    bool enabled = false;
    int level = 0;  // the sensor's level (the page's slider value)
    int dpi = 0;    // the DPI value of that level
    Rgb colour{};
};

struct MouseSnapshot : DeviceSnapshot {
    MouseSnapshot() : DeviceSnapshot(DeviceKind::Mouse) {}
    DpiParams dpi;
    LevelRange levels;
    int stageCount = 0;  // stages the profile holds (at most kSnapshotStages)
    std::array<MouseSnapshotStage, kSnapshotStages> stages{};
    int activeStage = 0;
    MouseSystem system;
    // The options the page selects for the values.
    int reportRateOption = 0;
    int liftOffOption = 0;
    int calibrationOption = 0;
    int rippleOption = 0;
    int lightEffect = 0;
    std::string lightEffectName;          // "" when the effect list has no name for it
    std::vector<KeyEntry> keys;           // the buttons' functions, in key-list order
    std::vector<std::string> macroNames;  // the macro library, in library order
};

MouseSnapshot TakeMouseSnapshot(CZentrelMouseDevice& mouse);
std::shared_ptr<const DeviceSnapshot> TakeMouseSnapshotShared(CZentrelUSBDevice& device);
