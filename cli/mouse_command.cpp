/*
 * Runs the `mouse` subcommands. It parses the request, holds the mouse folder's lock for the whole
 * run, scans for devices, takes the first mouse and checks that its link opened. It then reads the
 * mouse with the selected profile before dispatching on the action. Show, Defaults and the field
 * edits live here; the button commands are in mouse_buttons. A parse error keeps its own code. The
 * lock, scan, missing mouse, unopened link or failed read each give 1, and otherwise the action's
 * code is returned.
 */
#include "cli/mouse_command.h"

#include "cli/result_text.h"

#include <string>

#include <json/json.h>

#include "cli/discovery_session.h"
#include "cli/locked_folder.h"
#include "cli/mouse_buttons.h"
#include "cli/mouse_commit.h"
#include "cli/mouse_edit.h"
#include "cli/mouse_report.h"
#include "cli/mouse_request.h"
#include "cli/profile_folder.h"
#include "devices/mouse_dpi.h"
#include "link/result_codes.h"

namespace {

// What the mouse answered to a read or to the settings write.
std::string AnswerText(int result) {
    return ResultText(result, "mouse");
}

// The battery is read first. A failed read only leaves it unknown, shown as null or "not
// available", and Show still returns 0.
int Show(CZentrelMouseDevice& mouse, const MouseRequest& r, std::FILE* out) {
    const MouseBattery battery = ReadMouseBattery(mouse);
    if (r.json) {
        Json::Value v = MouseSettingsJson(TakeMouseSnapshot(mouse));
        v["battery"] = BatteryJson(battery);
        PrintJson(out, v);
    } else {
        PrintMouseSettings(out, TakeMouseSnapshot(mouse));
        PrintBattery(out, battery);
    }
    return 0;
}

int Edit(CZentrelMouseDevice& mouse, const MouseRequest& r, std::FILE* out, std::FILE* err) {
    // The field is described before and after the edit, so the text can show "old -> new" or mark
    // it unchanged.
    const MouseField before = DescribeMouseField(mouse, r);
    const MouseCommit commit = ApplyMouseEdit(mouse, r);
    const MouseField after = DescribeMouseField(mouse, r);
    // In JSON, the described field's members are copied over the commit object, so a member with
    // the same name takes the field's value.
    if (r.json) {
        Json::Value v = CommitJson(commit);
        for (const std::string& member : after.json.getMemberNames())
            v[member] = after.json[member];
        PrintJson(out, v);
    } else if (before.text == after.text) {
        // Identical text after a DPI edit on a sensor that takes no level edits gets an
        // explanation, so an unchanged level is not mistaken for a failed write.
        const bool keptLevel =
            r.action == MouseAction::Dpi && !SensorTakesLevelEdits(mouse.Dpi().sensor);
        std::fprintf(out, "%s: %s (unchanged%s)\n", after.label.c_str(), after.text.c_str(),
                     keptLevel ? ": this sensor's levels are not changed by edits" : "");
    } else {
        std::fprintf(out, "%s: %s -> %s\n", after.label.c_str(), before.text.c_str(),
                     after.text.c_str());
    }
    return CommitStatus(r, commit, err);
}

// As the main window restores them: the defaults, then the keys, then the
// settings block.
int Defaults(CZentrelMouseDevice& mouse, const MouseRequest& r, std::FILE* out, std::FILE* err) {
    // saved is the result of restoring the defaults in the profile, and sent is the settings block
    // write. The key table's result is kept apart, because CommitStatus knows only these two.
    MouseCommit commit;
    commit.saved = mouse.RestoreMouseDefaults();
    const int keys = mouse.SendKeyAssignments();
    commit.sent = mouse.WriteProfileBlock(0, 0);
    if (r.json) {
        Json::Value v = CommitJson(commit);
        v["key_table"] = keys;
        v["settings"] = MouseSettingsJson(TakeMouseSnapshot(mouse));
        PrintJson(out, v);
    } else {
        std::fprintf(out, "default profile restored:\n");
        PrintMouseSettings(out, TakeMouseSnapshot(mouse));
    }
    const int status = CommitStatus(r, commit, err);
    // A key table failure is reported only when the save and settings write succeeded, turning
    // that 0 into 1.
    if (status == 0 && keys != kResultOk) {
        std::fprintf(err,
                     "r730ctl: mouse %s: the settings were written, but the key table was not: "
                     "%s (result %d)\n",
                     r.name.c_str(), AnswerText(keys).c_str(), keys);
        return 1;
    }
    return status;
}

// Returns on the first device whose kind is "mouse". If that device is not a CZentrelMouseDevice,
// dynamic_cast yields nullptr and later entries are not looked at.
CZentrelMouseDevice* FindMouse(const std::vector<SessionDevice>& devices) {
    for (const SessionDevice& d : devices)
        if (d.kind == "mouse")
            return dynamic_cast<CZentrelMouseDevice*>(d.device);
    return nullptr;
}

}  // namespace

int RunMouseCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    MouseRequest r;
    std::string error;
    if (const int code = ParseMouseRequest(argc, argv, first, r, error); code != 0) {
        std::fprintf(err, "r730ctl: %s\n", error.c_str());
        return code;
    }
    // Reading the mouse rewrites its profile and button map: the whole run
    // holds the folder, so that another run's change is not lost.
    const LockedFolder folder("mouse", "mouse " + r.name, err, false);
    if (!folder.Ok())
        return 1;
    DiscoverySession session;
    if (!session.ScanOrReport(err))
        return 1;
    CZentrelMouseDevice* mouse = FindMouse(session.Devices());
    if (!mouse) {
        std::fprintf(err, "r730ctl: no mouse found\n");
        return 1;
    }
    if (!mouse->CommandLink().Opened()) {
        std::fprintf(err, "r730ctl: cannot open the mouse (permission?)\n");
        return 1;
    }
    // Every action, Show included, works on a mouse read this way. A failed read ends the run
    // before any action.
    const int read = ReadMouseWithSelectedProfile(*mouse);
    if (read != kResultOk) {
        ReportMouseReadFailure(*mouse, read, "mouse " + r.name, err);
        return 1;
    }
    switch (r.action) {
        case MouseAction::Show:
            return Show(*mouse, r, out);
        case MouseAction::Defaults:
            return Defaults(*mouse, r, out, err);
        case MouseAction::Buttons:
            return ShowMouseButtons(*mouse, r, out);
        case MouseAction::Assign:
            return AssignMouseButton(*mouse, r, out, err);
        // Every action not named above is a single field edit.
        default:
            return Edit(*mouse, r, out, err);
    }
}
