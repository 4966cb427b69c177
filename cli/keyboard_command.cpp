/*
 * Runs `keyboard`: it parses the request with ParseKeyboardRequest, locks the keyboard folder,
 * finds the keyboard in one discovery pass, reads it with its selected profile, and dispatches to
 * show, defaults, the key commands or one settings edit. Edits and defaults produce a
 * DeviceCommit: `saved` is 0 or an errno value from saving the profile, and `sent` is the device
 * write's result code. KeyboardCommitJson and KeyboardCommitStatus turn that commit into output
 * and an exit code.
 */
#include "cli/keyboard_command.h"

#include <cstring>
#include <string>

#include <json/json.h>

#include "cli/discovery_session.h"
#include "cli/keyboard_keys.h"
#include "cli/keyboard_request.h"
#include "cli/locked_folder.h"
#include "cli/result_text.h"
#include "devices/device_kind.h"
#include "devices/keyboard_snapshot.h"
#include "link/result_codes.h"

namespace {

const char* OnOff(int v) {
    return v != 0 ? "on" : "off";
}

Json::Value SettingsJson(const KeyboardSnapshot& k) {
    Json::Value v(Json::objectValue);
    v["connection"] = k.throughReceiver ? "receiver" : "cable";
    v["active_profile"] = k.activeProfile;
    v["key_slots"] = static_cast<Json::UInt>(k.slotCount);
    v["report_rate"] = k.system.pollingRate;
    v["report_rate_option"] = k.pollingOption;
    v["repeat_rate"] = k.system.repeat;
    v["repeat_delay"] = k.system.repeatDelay;
    v["repeat_delay_option"] = k.repeatDelayOption;
    v["winlock"] = k.system.winFlag != 0;
    v["wkey"] = k.system.wFlag != 0;
    v["6key"] = k.system.key6Flag != 0;
    Json::Value light(Json::objectValue);
    light["index"] = k.lightEffect;
    light["name"] = k.lightEffectName;
    v["light_effect"] = light;
    return v;
}

void PrintSettings(std::FILE* out, const KeyboardSnapshot& k) {
    std::fprintf(out, "keyboard by %s, profile %d on the keyboard, %zu key slots\n",
                 k.throughReceiver ? "receiver" : "cable", k.activeProfile, k.slotCount);
    std::fprintf(out, "report rate:         %d (option %d)\n", k.system.pollingRate,
                 k.pollingOption);
    std::fprintf(out, "repeat rate:         %d\n", k.system.repeat);
    std::fprintf(out, "repeat delay:        %d (option %d)\n", k.system.repeatDelay,
                 k.repeatDelayOption);
    std::fprintf(out, "Windows-key lock:    %s\n", OnOff(k.system.winFlag));
    std::fprintf(out, "W key:               %s\n", OnOff(k.system.wFlag));
    std::fprintf(out, "6-key mode:          %s\n", OnOff(k.system.key6Flag));
    const std::string named = k.lightEffectName.empty() ? "" : " (" + k.lightEffectName + ")";
    std::fprintf(out, "light effect:        %d%s\n", k.lightEffect, named.c_str());
}

// The edited field as the text shows it.
struct Field {
    const char* label;
    int value;
};
// The value setters are chosen by r.action; every other action falls through to r.flag, which only
// means something for a flag edit. A flag that matches no case gives an empty label and 0.
Field FieldOf(const KeyboardRequest& r, const KeyboardSystem& s) {
    switch (r.action) {
        case KeyboardAction::Rate:
            return {"report rate", s.pollingRate};
        case KeyboardAction::Repeat:
            return {"repeat rate", s.repeat};
        case KeyboardAction::RepeatDelay:
            return {"repeat delay", s.repeatDelay};
        default:
            break;
    }
    switch (r.flag) {
        case KeyboardFlag::WinLock:
            return {"Windows-key lock", s.winFlag};
        case KeyboardFlag::W:
            return {"W key", s.wFlag};
        case KeyboardFlag::Key6:
            return {"6-key mode", s.key6Flag};
    }
    return {"", 0};
}

std::string FieldText(const KeyboardRequest& r, int value) {
    // Flag values print as on/off, and every other value prints as a number.
    return r.action == KeyboardAction::Flag ? OnOff(value) : std::to_string(value);
}

// Every action other than the three value setters is sent to SetFlag; the dispatch in
// RunKeyboardCommand reaches this only for settings edits.
DeviceCommit ApplyEdit(CZentrelKeyboardDevice& k, const KeyboardRequest& r) {
    switch (r.action) {
        case KeyboardAction::Rate:
            return k.SetPollingRate(r.value);
        case KeyboardAction::Repeat:
            return k.SetRepeatRate(r.value);
        case KeyboardAction::RepeatDelay:
            return k.SetRepeatDelay(r.value);
        default:
            return k.SetFlag(r.flag, r.on);
    }
}

int Edit(CZentrelKeyboardDevice& k, const KeyboardRequest& r, std::FILE* out, std::FILE* err) {
    // Reading the field before and after the edit lets the text show "repeat rate: 20 -> 30", or
    // "(unchanged)" when the stored value stayed the same.
    const Field before = FieldOf(r, k.System());
    const DeviceCommit c = ApplyEdit(k, r);
    const Field after = FieldOf(r, k.System());
    if (r.json) {
        Json::Value v = KeyboardCommitJson(c);
        v["settings"] = SettingsJson(TakeKeyboardSnapshot(k));
        PrintJson(out, v);
    } else if (before.value == after.value) {
        std::fprintf(out, "%s: %s (unchanged)\n", after.label, FieldText(r, after.value).c_str());
    } else {
        std::fprintf(out, "%s: %s -> %s\n", after.label, FieldText(r, before.value).c_str(),
                     FieldText(r, after.value).c_str());
    }
    // The exit code comes from the commit, after the output is printed.
    return KeyboardCommitStatus(r.name, c, err);
}

// As the main window restores them: the defaults, then the keys, then the
// settings block.
int Defaults(CZentrelKeyboardDevice& k, const KeyboardRequest& r, std::FILE* out, std::FILE* err) {
    DeviceCommit c;
    // `saved` is the errno-style result of restoring the default profile; the key table is sent
    // next, and the settings block of the active profile is written last.
    c.saved = k.RestoreKeyboardDefaults();
    const int keys = k.SendKeyAssignments();
    c.sent = k.WriteKeyboardSettings(k.ActiveProfile(), 0);
    if (r.json) {
        Json::Value v = KeyboardCommitJson(c);
        v["key_table"] = keys;
        v["settings"] = SettingsJson(TakeKeyboardSnapshot(k));
        PrintJson(out, v);
    } else {
        std::fprintf(out, "default profile restored:\n");
        PrintSettings(out, TakeKeyboardSnapshot(k));
    }
    const int status = KeyboardCommitStatus(r.name, c, err);
    // A failed key table only turns a success into 1; when the commit already failed, its own
    // message stands and the key-table result shows only in the JSON.
    if (status == 0 && keys != kResultOk) {
        std::fprintf(err,
                     "r730ctl: keyboard defaults: the settings were written, but the key table "
                     "was not: %s (result %d)\n",
                     ResultText(keys, "keyboard").c_str(), keys);
        return 1;
    }
    return status;
}

CZentrelKeyboardDevice* FindKeyboard(const std::vector<SessionDevice>& devices) {
    for (const SessionDevice& d : devices)
        if (d.kind == "keyboard")
            return dynamic_cast<CZentrelKeyboardDevice*>(d.device);
    return nullptr;
}

}  // namespace

Json::Value KeyboardCommitJson(const DeviceCommit& c) {
    Json::Value v(Json::objectValue);
    // saved is true for 0, and sent is true only for kResultOk; `result` keeps the raw code for
    // scripts.
    v["saved"] = c.saved == 0;
    v["sent"] = c.sent == kResultOk;
    v["result"] = c.sent;
    return v;
}

int KeyboardCommitStatus(const std::string& command, const DeviceCommit& c, std::FILE* err) {
    // Nothing is printed when the commit is ok.
    if (c.ok())
        return 0;
    // The message says whether the profile file was saved, then gives the device result; "NOT"
    // marks a failed save with its errno text.
    const std::string profile =
        c.saved == 0 ? "the profile was saved"
                     : "the profile was NOT saved (" + std::string(std::strerror(c.saved)) + ")";
    std::fprintf(err, "r730ctl: keyboard %s: %s; %s (result %d)\n", command.c_str(),
                 profile.c_str(), ResultText(c.sent, "keyboard").c_str(), c.sent);
    return 1;
}

int ReadKeyboardWithSelectedProfile(CZentrelKeyboardDevice& keyboard) {
    // The device is prepared before the read, and the lighting thread is stopped afterwards only
    // for r730ctl's own object.
    PrepareDevice(keyboard);
    const int read = keyboard.ReadKeyboard();
    // r730ctl's own device object draws no preview; the application's keeps its.
    if (!DevicesLentToThisThread())
        keyboard.StopLightingThread();
    return read;
}

int RunKeyboardCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    KeyboardRequest r;
    std::string error;
    // A non-zero code from the parser is returned unchanged as the exit code, with its message.
    if (const int code = ParseKeyboardRequest(argc, argv, first, r, error); code != 0) {
        std::fprintf(err, "r730ctl: %s\n", error.c_str());
        return code;
    }
    // Every file the command changes, under the folder's lock for the whole command.
    const LockedFolder folder("keyboard", "keyboard " + r.name, err, false);
    if (!folder.Ok())
        return 1;
    DiscoverySession session;
    if (!session.ScanOrReport(err))
        return 1;
    CZentrelKeyboardDevice* keyboard = FindKeyboard(session.Devices());
    if (!keyboard) {
        std::fprintf(err, "r730ctl: no keyboard found\n");
        return 1;
    }
    if (!keyboard->CommandLink().Opened()) {
        std::fprintf(err, "r730ctl: cannot open the keyboard (permission?)\n");
        return 1;
    }
    const int read = ReadKeyboardWithSelectedProfile(*keyboard);
    if (read != kResultOk) {
        std::fprintf(err, "r730ctl: keyboard %s: cannot read the keyboard: %s (result %d)\n",
                     r.name.c_str(), ResultText(read, "keyboard").c_str(), read);
        return 1;
    }
    // Show only reads; defaults, key assignment and every settings edit change the profile or the
    // device.
    switch (r.action) {
        case KeyboardAction::Show: {
            const KeyboardSnapshot k = TakeKeyboardSnapshot(*keyboard);
            if (r.json)
                PrintJson(out, SettingsJson(k));
            else
                PrintSettings(out, k);
            return 0;
        }
        case KeyboardAction::Defaults:
            return Defaults(*keyboard, r, out, err);
        case KeyboardAction::Keys:
            return ShowKeyboardKeys(*keyboard, r, out);
        case KeyboardAction::Assign:
            return AssignKeyboardKey(*keyboard, r, out, err);
        default:
            return Edit(*keyboard, r, out, err);
    }
}
