/*
 * Runs `KIND profile ...` for each known device kind. It checks the kind, parses the words into a
 * Request, locks the kind's folder and opens its ProfileList. Missing files are created for every
 * action except list, and then one action is run. Actions change the list and print the affected
 * entry. select on a mouse also reads the mouse and applies the picked profile to it. After the
 * action, a write error recorded by the list turns the exit code into 1 whatever the action
 * returned. Wrong use gives 2, and refusals and failures give 1.
 */
#include "cli/profile_command.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <json/json.h>

#include "cli/command_words.h"
#include "cli/device_kinds.h"
#include "cli/discovery_session.h"
#include "cli/locked_folder.h"
#include "cli/profile_folder.h"
#include "cli/profile_messages.h"
#include "cli/result_text.h"
#include "devices/device_kind.h"
#include "devices/profile_apply.h"
#include "devices/zentrel_mouse_device.h"
#include "link/result_codes.h"
#include "profiles/profile_list.h"

namespace {

// One parsed command. argument is filled only for actions that take one, and index only for
// select.
struct Request {
    std::string action;
    std::string argument;  // rename, export, import: the text; select: the index as typed
    int index = 0;         // select
    bool json = false;
};

// Decides the word count: these actions take the subcommand plus one argument, all others the
// subcommand alone.
bool TakesArgument(const std::string& action) {
    return action == "rename" || action == "select" || action == "export" || action == "import";
}

bool IsAction(const std::string& action) {
    return TakesArgument(action) || action == "list" || action == "new" || action == "copy" ||
           action == "delete" || action == "reset";
}

// A decimal index without sign or other characters; false otherwise.
bool ParseIndex(const std::string& text, int& index) {
    // At most four digits, so the loop cannot overflow and the index stays below 10000. "07" reads
    // as 7, while "-1", "+3" and "" are refused. The upper bound is checked later against the
    // list.
    if (text.empty() || text.size() > 4)
        return false;
    index = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        index = index * 10 + (c - '0');
    }
    return true;
}

// 0, or 2 with a message in error.
int ParseRequest(const std::string& kind, int argc, char** argv, int first, Request& r,
                 std::string& error) {
    const std::vector<std::string> words = CommandWords(argc, argv, first, r.json);
    const std::string usage = kind +
                              " profile list|new|copy|rename NAME|delete|select INDEX|"
                              "export FILE|import FILE|reset";
    if (words.empty() || !IsAction(words[0])) {
        error = (words.empty() ? "missing subcommand" : "unknown subcommand '" + words[0] + "'") +
                "; usage: " + usage;
        return 2;
    }
    r.action = words[0];
    // "rename" alone has 1 word where 2 are expected and gets "takes one argument"; "list extra"
    // has 2 where 1 is expected and gets "takes no argument".
    const size_t expected = TakesArgument(r.action) ? 2 : 1;
    if (words.size() != expected) {
        error = kind + " profile " + r.action + ": " +
                (expected == 2 ? "takes one argument" : "takes no argument") + "; usage: " + usage;
        return 2;
    }
    if (expected == 2)
        r.argument = words[1];
    // Only list has a JSON form. Any other action with --json is wrong use.
    if (r.json && r.action != "list") {
        error = kind + " profile " + r.action + ": --json goes with list only";
        return 2;
    }
    // The range in this message is not what ParseIndex checks: any index up to four digits passes
    // here, and Select compares it with the real profile count.
    if (r.action == "select" && !ParseIndex(r.argument, r.index)) {
        error = kind + " profile select: INDEX must be a number 0-49, not '" + r.argument + "'";
        return 2;
    }
    // An empty FILE word is refused before the folder is locked or the list is opened.
    if ((r.action == "export" || r.action == "import") && r.argument.empty()) {
        error = kind + " profile " + r.action + ": FILE must not be empty";
        return 2;
    }
    return 0;
}

// Builds the "index: name" form the actions print, with the name passed through PrintableText.
// index must lie inside Names().
std::string Entry(const ProfileList& list, int index) {
    return std::to_string(index) + ": " + PrintableText(list.Names()[static_cast<size_t>(index)]);
}

int Refuse(std::FILE* err, const std::string& kind, const std::string& action,
           const std::string& messageId) {
    std::fprintf(err, "r730ctl: %s profile %s: %s\n", kind.c_str(), action.c_str(),
                 ProfileMessageText(messageId).c_str());
    return 1;
}

int List(const ProfileList& list, const Request& r, std::FILE* out) {
    // Text marks the selected profile with '*'. JSON gives each name unfiltered, with its id and a
    // selected flag.
    const int selected = list.CurrentIndex();
    if (r.json) {
        Json::Value v(Json::arrayValue);
        for (int i = 0; i < static_cast<int>(list.Names().size()); ++i) {
            Json::Value e(Json::objectValue);
            e["name"] = list.Names()[static_cast<size_t>(i)];
            e["id"] = list.ProfileId(i);
            e["selected"] = i == selected;
            v.append(e);
        }
        PrintJson(out, v);
        return 0;
    }
    for (int i = 0; i < static_cast<int>(list.Names().size()); ++i)
        std::fprintf(out, "%c %2d  %s\n", i == selected ? '*' : ' ', i,
                     PrintableText(list.Names()[static_cast<size_t>(i)]).c_str());
    return 0;
}

// new, copy and import share this path. Success is kAddDone, and the added profile is taken to be
// the last entry of Names().
int Add(ProfileList& list, int result, const std::string& kind, const Request& r, std::FILE* out,
        std::FILE* err) {
    if (result != profile_list::kAddDone)
        return Refuse(err, kind, r.action, profile_list::MessageForAddResult(result));
    const int added = static_cast<int>(list.Names().size()) - 1;
    std::fprintf(out, "added %s\n", Entry(list, added).c_str());
    return 0;
}

CZentrelMouseDevice* FindMouse(const std::vector<SessionDevice>& devices) {
    for (const SessionDevice& d : devices)
        if (d.kind == "mouse")
            return dynamic_cast<CZentrelMouseDevice*>(d.device);
    return nullptr;
}

// select on the mouse: the mouse, when present, is read as the application
// reads it at start-up (with the profile selected so far), then the picked
// profile is applied to it.
int SelectOnMouse(ProfileList& list, int index, std::FILE* out, std::FILE* err) {
    // Without a mouse, only the list's selection changes and the result is 0. With a mouse that
    // cannot be opened or read, the run ends before the selection is touched.
    DiscoverySession session;
    if (!session.ScanOrReport(err))
        return 1;
    CZentrelMouseDevice* mouse = FindMouse(session.Devices());
    if (!mouse) {
        list.SelectProfile(index);
        std::fprintf(out, "selected %s (no mouse found: the profile list only)\n",
                     Entry(list, index).c_str());
        return 0;
    }
    if (!mouse->CommandLink().Opened()) {
        std::fprintf(err, "r730ctl: cannot open the mouse (permission?)\n");
        return 1;
    }
    const int read = ReadMouseWithSelectedProfile(*mouse);
    if (read != kResultOk) {
        ReportMouseReadFailure(*mouse, read, "mouse profile select", err);
        return 1;
    }
    const ProfileApplyResult applied = ApplyPickedProfile(list, index, *mouse);
    // ApplyPickedProfile reports applied false when the list changed meanwhile; nothing is printed
    // as selected then.
    if (!applied.applied) {
        std::fprintf(err, "r730ctl: mouse profile select: the profile list changed meanwhile\n");
        return 1;
    }
    std::fprintf(out, "selected %s\n", Entry(list, index).c_str());
    int code = 0;
    if (applied.settings != kResultOk) {
        std::fprintf(err, "r730ctl: mouse profile select: settings not written: %s (result %d)\n",
                     ResultText(applied.settings, "mouse").c_str(), applied.settings);
        code = 1;
    }
    // A key failure is either a nonzero key data result or a key table answer other than ok. The
    // message shows the key table's result in both cases.
    if (applied.keyData != 0 || applied.keys != kResultOk) {
        std::fprintf(err,
                     "r730ctl: mouse profile select: key assignments not written: %s (result %d)\n",
                     ResultText(applied.keys, "mouse").c_str(), applied.keys);
        code = 1;
    }
    if (code == 0)
        std::fprintf(out, "written to the mouse\n");
    return code;
}

int Select(ProfileList& list, const std::string& kind, const Request& r, std::FILE* out,
           std::FILE* err) {
    const int count = static_cast<int>(list.Names().size());
    // ParseIndex admits no sign, so only the upper bound is left: with 3 profiles, index 5 gives
    // "no profile 5 (0-2)" and exit code 2.
    if (r.index >= count) {
        std::fprintf(err, "r730ctl: %s profile select: no profile %d (0-%d)\n", kind.c_str(),
                     r.index, count - 1);
        return 2;
    }
    // Only the mouse kind touches a device; other kinds change the list alone.
    if (kind == "mouse")
        return SelectOnMouse(list, r.index, out, err);
    list.SelectProfile(r.index);
    std::fprintf(out, "selected %s\n", Entry(list, r.index).c_str());
    return 0;
}

int Run(ProfileList& list, const std::string& kind, const Request& r, std::FILE* out,
        std::FILE* err) {
    if (r.action == "list")
        return List(list, r, out);
    if (r.action == "new")
        return Add(list, list.NewProfile(), kind, r, out, err);
    if (r.action == "copy")
        return Add(list, list.CopyProfile(), kind, r, out, err);
    if (r.action == "import") {
        // A file that is not a profile gets its own message. Every other import result goes
        // through Add like new and copy.
        const int result = list.ImportProfile(r.argument);
        if (result == profile_list::kImportNotAProfile) {
            std::fprintf(err,
                         "r730ctl: %s profile import: %s is not a profile file (a JSON "
                         "document with \"profilename\" and \"profileUUID\")\n",
                         kind.c_str(), r.argument.c_str());
            return 1;
        }
        return Add(list, result, kind, r, out, err);
    }
    if (r.action == "rename") {
        // Empty text is refused as blank here: the name field would just keep it.
        const std::string message =
            r.argument.empty() ? profile_list::kMessageNameBlank : list.SaveProfileName(r.argument);
        // SaveProfileName gives an empty string on success and otherwise a message id.
        if (!message.empty())
            return Refuse(err, kind, r.action, message);
        std::fprintf(out, "renamed %s\n", Entry(list, list.CurrentIndex()).c_str());
        return 0;
    }
    if (r.action == "delete") {
        // With fewer than two profiles, delete is refused with 1.
        if (list.ProfileCount() < 2) {
            std::fprintf(err, "r730ctl: %s profile delete: the only profile is kept\n",
                         kind.c_str());
            return 1;
        }
        // Taken before the delete, because afterwards the index names another profile.
        const std::string gone = Entry(list, list.CurrentIndex());
        list.DeleteProfile();
        std::fprintf(out, "deleted %s; selected %s\n", gone.c_str(),
                     Entry(list, list.CurrentIndex()).c_str());
        return 0;
    }
    if (r.action == "select")
        return Select(list, kind, r, out, err);
    if (r.action == "export") {
        const int result = list.ExportProfile(r.argument);
        // 0 is success; any other result is shown through strerror as a system error.
        if (result != 0) {
            std::fprintf(err, "r730ctl: %s profile export: cannot write %s: %s\n", kind.c_str(),
                         r.argument.c_str(), std::strerror(result));
            return 1;
        }
        std::fprintf(out, "exported %s to %s\n", Entry(list, list.CurrentIndex()).c_str(),
                     r.argument.c_str());
        return 0;
    }
    // reset
    list.ResetProfile();
    std::fprintf(out, "reset %s to the default settings\n",
                 Entry(list, list.CurrentIndex()).c_str());
    return 0;
}

}  // namespace

int RunProfileCommand(const std::string& kind, int argc, char** argv, int first, std::FILE* out,
                      std::FILE* err) {
    // The kind is checked before parsing, so that usage text and the folder name rest on a known
    // kind.
    if (!IsKindName(kind)) {
        std::fprintf(err, "r730ctl: unknown device kind '%s'\n", kind.c_str());
        return 2;
    }
    Request r;
    std::string error;
    if (const int code = ParseRequest(kind, argc, argv, first, r, error); code != 0) {
        std::fprintf(err, "r730ctl: %s\n", error.c_str());
        return code;
    }
    // list only reads: a folder without profiles is shown, not made.
    const bool reading = r.action == "list";
    const LockedFolder folder(KindOfName(kind)->FolderName(), kind + " profile " + r.action, err,
                              true, !reading);
    if (!folder.Ok())
        return 1;
    ProfileList list;
    list.SetCreateMissing(!reading);
    if (!OpenProfileList(kind, list, error)) {
        std::fprintf(err, "r730ctl: %s\n", error.c_str());
        return 1;
    }
    // A repair note is printed but does not change the exit code.
    if (!list.RepairNote().empty())
        std::fprintf(err, "r730ctl: %s profile: %s\n", kind.c_str(), list.RepairNote().c_str());
    int code = Run(list, kind, r, out, err);
    // Checked after every action, list included, so a failed write turns any code into 1.
    if (list.WriteError() != 0) {
        std::fprintf(err, "r730ctl: %s profile %s: cannot write %s: %s\n", kind.c_str(),
                     r.action.c_str(), list.WriteErrorPath().c_str(),
                     WriteErrorText(list.WriteError()).c_str());
        code = 1;
    }
    return code;
}
