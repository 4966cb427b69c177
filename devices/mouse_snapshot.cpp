/*
 * Gathers a mouse's DPI stages, system settings, light effect, key functions and macro names into
 * a MouseSnapshot. Raw fields become the levels, DPI values and option indices the page selects.
 * The snapshot is handed out through a shared pointer to DeviceSnapshot.
 */
#include "devices/mouse_snapshot.h"

#include <algorithm>

#include "devices/zentrel_mouse_device.h"
#include "profiles/macro_library.h"

MouseSnapshot TakeMouseSnapshot(CZentrelMouseDevice& mouse) {
    MouseSnapshot s;
    const auto& info = mouse.InfoBlock();
    s.valid = info[0] == 0xAA && info[1] == 0x55;  // read from the mouse at least once
    s.throughReceiver = mouse.ThroughReceiver();
    s.dpi = mouse.Dpi();
    s.levels = DpiLevelRange(s.dpi);
    const std::vector<DpiStage>& stages = mouse.Stages();
    // Stages beyond the snapshot's fixed array are dropped, so stageCount is the smaller of the
    // two counts.
    s.stageCount = static_cast<int>(std::min<size_t>(stages.size(), s.stages.size()));
    for (size_t i = 0; i < static_cast<size_t>(s.stageCount); ++i) {
        MouseSnapshotStage& stage = s.stages[i];
        stage.enabled = stages[i].enabled != 0;
        // The level comes from the stage's X field only.
        stage.level = LevelOfStageField(s.dpi.sensor, stages[i].x);
        stage.dpi = mouse.StageDpi(i);
        stage.colour = Rgb{stages[i].red, stages[i].green, stages[i].blue};
    }
    s.activeStage = mouse.ActiveStage();
    s.system = mouse.System();
    s.reportRateOption = CZentrelMouseDevice::ReportRateOption(s.system.reportRate);
    s.liftOffOption = CZentrelMouseDevice::TwoWayOption(s.system.silentAltitude);
    s.calibrationOption = CZentrelMouseDevice::TwoWayOption(s.system.linearCalibration);
    s.rippleOption = CZentrelMouseDevice::TwoWayOption(s.system.ripple);
    s.lightEffect = mouse.LightState().selectItem;
    const std::vector<std::string>& names = mouse.Library().effectNames;
    // A negative or out-of-range effect leaves the name empty.
    if (s.lightEffect >= 0 && static_cast<size_t>(s.lightEffect) < names.size())
        s.lightEffectName = names[static_cast<size_t>(s.lightEffect)];
    s.keys = mouse.Keys();
    // The macro library is read from the profile folder on every snapshot.
    CMacroLibrary library(mouse.ProfileFolder());
    for (const MacroEntry& entry : library.Load())
        s.macroNames.push_back(entry.name);
    return s;
}

// The caller must pass a CZentrelMouseDevice, as the static_cast assumes.
std::shared_ptr<const DeviceSnapshot> TakeMouseSnapshotShared(CZentrelUSBDevice& device) {
    return std::make_shared<const MouseSnapshot>(
        TakeMouseSnapshot(static_cast<CZentrelMouseDevice&>(device)));
}
