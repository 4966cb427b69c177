// `r730ctl DEVICE macro delete` and `DEVICE macro send`: the key fix-up in
// every profile and the key data the mouse or keyboard then gets.
#include <unistd.h>

#include <json/json.h>

#include "cli/discovery_session.h"
#include "cli/keyboard_command.h"
#include "cli/macro_context.h"
#include "cli/profile_folder.h"
#include "cli/result_text.h"
#include "devices/device_kind.h"
#include "devices/macro_delete.h"
#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "link/result_codes.h"
#include "profiles/data_folders.h"
#include "profiles/profile_list.h"

namespace {

Json::Value KeyDataJson(const KeyDataResult& d) {
    Json::Value v(Json::objectValue);
    v["r"] = d.r;
    v["macros"] = d.macros;
    // key_table is null when the table was never sent, so a JSON reader can tell "not sent" apart
    // from a failing result code.
    v["key_table"] = d.keyTableSent ? Json::Value(d.keyTable) : Json::Value();
    return v;
}

// What the key data result means, and the exit code for it.
int ReportKeyData(const MacroContext& c, const KeyDataResult& d) {
    // The checks run in a fixed order: a positive r first, then a negative one, then the key
    // table's result. Exit 0 comes only when all three pass.
    if (d.r > 0) {
        // MessageForKeyData is asked for the edit path, and its id and value are appended to the
        // line that says the macros do not fit.
        const KeyDataMessage m = MessageForKeyData(d.r, KeyDataPath::kEdit, 0);
        std::fprintf(c.err,
                     "r730ctl: %s: the macros do not fit the %s (result %d, %s %d); nothing was "
                     "sent\n",
                     c.Name().c_str(), c.kind.c_str(), d.r, m.id.c_str(), m.value);
        return kMacroExitRefused;
    }
    if (d.r < 0) {
        std::fprintf(c.err, "r730ctl: %s: writing the key data to the %s failed (message_text_7)\n",
                     c.Name().c_str(), c.kind.c_str());
        return kMacroExitRefused;
    }
    if (d.keyTable != kResultOk) {
        std::fprintf(c.err, "r730ctl: %s: key table: %s (result %d)\n", c.Name().c_str(),
                     ResultText(d.keyTable, c.kind).c_str(), d.keyTable);
        return kMacroExitRefused;
    }
    return 0;
}

CZentrelUSBDevice* FindDevice(const std::vector<SessionDevice>& devices, const std::string& kind) {
    // The first device whose kind matches wins, and null is returned when none matches.
    for (const SessionDevice& d : devices)
        if (d.kind == kind)
            return d.device;
    return nullptr;
}

// The mouse or keyboard read as `r730ctl mouse|keyboard` reads it; null when
// there is none (after a message when it is there but cannot be read: *failed
// is set then).
CZentrelUSBDevice* ReadDevice(const MacroContext& c, DiscoverySession& session, bool& failed) {
    // failed stays false when the scan fails or no device of this kind is present. Callers then
    // treat the case as "no device" and print their own message.
    failed = false;
    if (!session.Scan())
        return nullptr;
    CZentrelUSBDevice* device = FindDevice(session.Devices(), c.kind);
    if (!device)
        return nullptr;
    // failed is set before the open and read checks, so every early return after this point
    // reports a device that is present but unusable, with its message already printed.
    failed = true;
    if (!device->CommandLink().Opened()) {
        std::fprintf(c.err, "r730ctl: %s: cannot open the %s (permission?)\n", c.Name().c_str(),
                     c.kind.c_str());
        return nullptr;
    }
    // Starting from kResultNoReply makes a device that is neither a mouse nor a keyboard count as
    // a failed read.
    int read = kResultNoReply;
    if (auto* mouse = dynamic_cast<CZentrelMouseDevice*>(device))
        read = ReadMouseWithSelectedProfile(*mouse);
    else if (auto* keyboard = dynamic_cast<CZentrelKeyboardDevice*>(device))
        read = ReadKeyboardWithSelectedProfile(*keyboard);
    if (read != kResultOk) {
        // A mouse reports its own read failure; any other device gets the generic line with the
        // result text.
        if (auto* mouse = dynamic_cast<CZentrelMouseDevice*>(device))
            ReportMouseReadFailure(*mouse, read, c.Name(), c.err);
        else
            std::fprintf(c.err, "r730ctl: %s: cannot read the %s: %s (result %d)\n",
                         c.Name().c_str(), c.kind.c_str(), ResultText(read, c.kind).c_str(), read);
        return nullptr;
    }
    failed = false;
    return device;
}

// The device's macro delete with the key fix-up (mouse or keyboard).
MacroDeleteOutcome DeleteOnDevice(CZentrelUSBDevice& device, int index,
                                  const std::vector<std::string>& listed, bool yes,
                                  KeyDataResult& sent) {
    // The confirmation callback returns only the value of --yes and never prompts. Its answer
    // decides whether a macro still used by the current profile is deleted.
    if (auto* mouse = dynamic_cast<CZentrelMouseDevice*>(&device))
        return mouse->DeleteMacro(
            index, listed, [yes] { return yes; }, &sent);
    // Any device that is not a mouse is treated as a keyboard here.
    auto& keyboard = static_cast<CZentrelKeyboardDevice&>(device);
    return keyboard.DeleteMacro(
        index, listed, [yes] { return yes; }, &sent);
}

// The profile file the device object of a kind loads (the list's selection).
std::string OfflineProfilePath(const std::string& kind) {
    if (kind == "mouse") {
        // A device object that was never connected is set up only to learn which profile file it
        // would load. The offline delete then fixes the same file the device would use.
        CZentrelMouseDevice offline;
        SetUpDevice(offline, RowOf(DeviceKind::Mouse));
        offline.SetProfilePaths();
        return offline.Profile().GetProfilePath();
    }
    CZentrelKeyboardDevice offline;
    SetUpDevice(offline, RowOf(DeviceKind::Keyboard));
    offline.SetProfilePaths();
    return offline.Profile().GetProfilePath();
}

}  // namespace

int SendMacrosCommand(const MacroContext& c) {
    // Only the bare "send" word is allowed, with no arguments after it.
    if (c.words.size() != 1)
        return c.Usage("send [--json]");
    DiscoverySession session;
    bool failed = false;
    CZentrelUSBDevice* device = ReadDevice(c, session, failed);
    if (!device)
        return failed ? kMacroExitRefused : c.Refused("no " + c.kind + " found");
    const KeyDataResult d = device->SendKeyData();
    // The summary is printed before ReportKeyData, so it appears even when the exit code is
    // refused.
    if (c.json)
        PrintJson(c.out, KeyDataJson(d));
    else
        std::fprintf(c.out, "macros %zu, key table %s\n", device->ListUsedMacros().size(),
                     d.keyTable == kResultOk ? "sent" : "not sent");
    return ReportKeyData(c, d);
}

int SendAfterMacroEdit(const MacroContext& c) {
    DiscoverySession session;
    bool failed = false;
    CZentrelUSBDevice* device = ReadDevice(c, session, failed);
    // A missing device is not an error after an edit: the macro is already saved, so the run exits
    // 0. A device that is present but cannot be read exits as refused.
    if (!device) {
        if (failed)
            return kMacroExitRefused;
        std::fprintf(c.err, "r730ctl: %s: no %s found: the macro was saved, nothing was sent\n",
                     c.Name().c_str(), c.kind.c_str());
        return 0;
    }
    return ReportKeyData(c, device->SendKeyData());
}

namespace {

// The device's profile documents named by its profile list (none without a list file).
std::vector<std::string> ListedProfiles(const MacroContext& c) {
    ProfileList list;
    const DeviceKindRow& kind = *KindOfName(c.kind);
    list.SetDeviceKind(kind.profileListKind);
    list.SetProfilePaths(c.folder, DefaultDataFolder() + kind.FolderName() + ".Json");
    // Without a list file no listed profiles are returned, so the delete fixes only the profile
    // the device or the offline object loads.
    if (access(list.ListFilePath().c_str(), F_OK) != 0)
        return {};
    list.LoadProfileList();
    std::vector<std::string> paths;
    for (int i = 0; i < list.ProfileCount(); ++i)
        paths.push_back(list.ProfilePath(i));
    return paths;
}

int ReportDelete(const MacroContext& c, const MacroDeleteOutcome& o, int index,
                 const std::string& name, const KeyDataResult* sent) {
    // kDeleted falls through to the report below. Every other result returns early and writes
    // nothing to out.
    switch (o.result) {
        case MacroDeleteResult::kDeleted:
            break;
        case MacroDeleteResult::kCancelled:
            std::fprintf(
                c.err,
                "r730ctl: %s: a key of the current profile uses macro %d '%s' "
                "(message_text_2); nothing was deleted; with --yes the macro is deleted and "
                "those keys get their default function\n",
                c.Name().c_str(), index, PrintableText(name).c_str());
            // Exit code 3 separates "the macro is in use" from other refusals, so scripts can
            // retry with --yes.
            return kMacroExitInUse;
        case MacroDeleteResult::kNoSuchMacro:
            return c.Refused("no such macro");
        case MacroDeleteResult::kProfileWriteFailed:
            return c.Refused("cannot write " + o.failedPath + "; nothing was deleted");
        case MacroDeleteResult::kLibraryWriteFailed:
            return c.Refused("cannot write " + o.failedPath + "; nothing was deleted");
    }
    if (c.json) {
        Json::Value v(Json::objectValue);
        v["deleted"] = index;
        v["name"] = name;
        v["profiles_changed"] = o.profilesChanged;
        v["current_changed"] = o.currentChanged;
        v["key_data"] = sent ? KeyDataJson(*sent) : Json::Value();
        PrintJson(c.out, v);
    } else {
        std::fprintf(c.out, "deleted %d\t%s\t%d other profile(s) changed, current profile %s\n",
                     index, PrintableText(name).c_str(), o.profilesChanged,
                     o.currentChanged ? "changed" : "unchanged");
    }
    // Key data is checked only when some was sent. The offline path passes null, so a successful
    // offline delete exits 0.
    return sent ? ReportKeyData(c, *sent) : 0;
}

}  // namespace

int DeleteMacroCommand(const MacroContext& c) {
    // The only forms accepted are "delete INDEX" plus flags; anything more or less prints the
    // usage line.
    if (c.words.size() != 2)
        return c.Usage("delete INDEX [--yes] [--json]");
    CMacroLibrary library(c.folder);
    LoadMacroLibrary(c, library);
    int index = 0;
    if (!ParseMacroIndex(c, library, c.words[1], index))
        return kMacroExitUsage;
    // The name is taken before the delete, so the report can still name the macro that was
    // removed.
    const std::string name = library.Entries()[static_cast<size_t>(index)].name;
    const std::vector<std::string> listed = ListedProfiles(c);

    {
        // The discovery session lives only inside this block, so it is gone before the offline
        // path touches the files.
        DiscoverySession session;
        bool failed = false;
        if (CZentrelUSBDevice* device = ReadDevice(c, session, failed)) {
            KeyDataResult sent;
            const MacroDeleteOutcome o = DeleteOnDevice(*device, index, listed, c.yes, sent);
            // The sent key data is reported only when the current profile changed; otherwise null
            // is passed and no key data check runs.
            return ReportDelete(c, o, index, name, o.currentChanged ? &sent : nullptr);
        }
        if (failed)
            return kMacroExitRefused;
    }

    // No device: every profile file is fixed, and none is current, so the
    // question is put when any of them uses the macro.
    std::vector<std::string> paths = listed;
    paths.push_back(OfflineProfilePath(c.kind));
    for (const std::string& path : paths) {
        // Every file is checked before anything is deleted, so one profile that uses the macro
        // stops the whole delete. --yes skips this check entirely.
        if (!c.yes && KeysUseMacro(ProfileKeyList(path), index)) {
            std::fprintf(
                c.err,
                "r730ctl: %s: a key of the profile %s uses macro %d '%s' (message_text_2); "
                "nothing was deleted; with --yes the macro is deleted and those keys get their "
                "default function\n",
                c.Name().c_str(), path.c_str(), index, PrintableText(name).c_str());
            return kMacroExitInUse;
        }
    }
    MacroDeleteRequest request;
    request.folder = c.folder;
    request.index = index;
    request.profilePaths = paths;
    const int code = ReportDelete(c, DeleteMacroWithKeyFixUp(request), index, name, nullptr);
    if (code == 0)
        std::fprintf(c.err,
                     "r730ctl: %s: no %s found: only the files were changed, nothing was sent\n",
                     c.Name().c_str(), c.kind.c_str());
    return code;
}
