/*
 * Runs `mouse gun`: it takes the mouse folder's lock, lets a ShootEditor restore unreadable
 * pattern files, and then dispatches to show, set, reset, import, export or send. Every subcommand
 * except send works only on the pattern files through the editor, on the gun chosen with
 * SelectGun. Send scans for the mouse, reads it with its selected profile and writes the patterns
 * of all guns in one block. Messages go to `err` as "r730ctl: <name>: ...", and the function
 * returns 1 on refusal and 2 on wrong use.
 */
#include "cli/gun_command.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <json/json.h>

#include "cli/command_words.h"
#include "cli/discovery_session.h"
#include "cli/locked_folder.h"
#include "cli/profile_folder.h"
#include "cli/result_text.h"
#include "devices/shoot_editor.h"
#include "devices/zentrel_mouse_device.h"
#include "link/result_codes.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_util.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

// Holds the command words (CommandWords takes out --json and sets `json`), the output streams, and
// `name`, the prefix of refusal messages, which RunGunCommand narrows to the subcommand once it is
// known.
struct GunContext {
    std::vector<std::string> words;
    bool json = false;
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
    std::string name = "mouse gun";

    int Usage(const char* usage) const {
        std::fprintf(err, "r730ctl: usage: mouse gun %s\n", usage);
        return kExitUsage;
    }
    int Refused(const std::string& why) const {
        std::fprintf(err, "r730ctl: %s: %s\n", name.c_str(), why.c_str());
        return kExitRefused;
    }
};

// A decimal word from low to high; false after a message naming `what`.
bool ParseNumber(const GunContext& c, const std::string& word, const char* what, int low, int high,
                 int& value) {
    char* end = nullptr;
    // errno is cleared so that an ERANGE from strtol marks a word that overflows long.
    errno = 0;
    const long n = std::strtol(word.c_str(), &end, 10);
    // The whole word must be consumed, and a leading '+' or space, which strtol would accept, is
    // refused: "07" gives 7, while "7x", "+7" and " 7" fail.
    const bool number = !word.empty() && *end == '\0' && errno == 0 && word[0] != '+' &&
                        word[0] != ' ' && n >= low && n <= high;
    if (number) {
        value = static_cast<int>(n);
        return true;
    }
    std::fprintf(c.err, "r730ctl: %s: %s must be %d to %d, not '%s'\n", c.name.c_str(), what, low,
                 high, word.c_str());
    return false;
}

bool ParseDirection(const GunContext& c, const std::string& word, const char* what,
                    const char* down, const char* up, bool& isDown) {
    // isDown is true for the first spelling; Set passes "left"/"right" and "up"/"down", so
    // value.left and value.up hold true for left and up.
    if (word == down || word == up) {
        isDown = word == down;
        return true;
    }
    std::fprintf(c.err, "r730ctl: %s: %s must be %s or %s, not '%s'\n", c.name.c_str(), what, down,
                 up, word.c_str());
    return false;
}

std::string ShotText(const Shot& s) {
    return "x " + std::to_string(s.x) + (s.left ? " left" : " right") + ", y " +
           std::to_string(s.y) + (s.up ? " up" : " down") + ", delay " + std::to_string(s.delay) +
           " ms";
}

Json::Value ShotJson(int index, const Shot& s) {
    Json::Value v(Json::objectValue);
    v["shot"] = index;
    v["x"] = s.x;
    v["x_direction"] = s.left ? "left" : "right";
    v["y"] = s.y;
    v["y_direction"] = s.up ? "up" : "down";
    v["delay"] = s.delay;
    return v;
}

int Show(const GunContext& c, ShootEditor& editor) {
    if (c.words.size() != 2)
        return c.Usage("G show [--json]");
    // The events are taken even when the file fails CheckPatternDocument; the warning only says
    // that the listed shots are what the mouse would receive.
    const Json::Value events = editor.Events(editor.Gun());
    std::string reason;
    if (!CheckPatternDocument(CJsonFileUtil::ReadJsonFile(editor.PatternPath(editor.Gun())),
                              reason))
        std::fprintf(c.err, "r730ctl: %s: %s: %s; shown as the mouse would get it\n",
                     c.name.c_str(), editor.PatternPath(editor.Gun()).c_str(), reason.c_str());
    Json::Value shots(Json::arrayValue);
    // Every shot index from 0 to kShotsPerPattern - 1 is listed, however many events the file
    // holds.
    for (int s = 0; s < kShotsPerPattern; ++s) {
        const Shot shot = ShotOf(events, s);
        if (c.json)
            shots.append(ShotJson(s, shot));
        else
            std::fprintf(c.out, "%d\t%s\n", s, ShotText(shot).c_str());
    }
    if (c.json) {
        Json::Value v(Json::objectValue);
        v["gun"] = editor.Gun();
        v["file"] = editor.PatternPath(editor.Gun());
        // The raw event count, which need not equal the number of shots listed.
        v["events"] = events.size();
        v["shots"] = shots;
        PrintJson(c.out, v);
    }
    return 0;
}

int Set(const GunContext& c, ShootEditor& editor) {
    // Eight words: the gun, "set", and six values. A missing or extra word is refused before
    // anything is parsed.
    if (c.words.size() != 8)
        return c.Usage("G set SHOT X left|right Y up|down DELAY [--json]");
    int shot = 0;
    Shot value;
    // The || chain stops at the first bad word, so only one message is printed and the file is not
    // touched.
    if (!ParseNumber(c, c.words[2], "SHOT", 0, kShotsPerPattern - 1, shot) ||
        !ParseNumber(c, c.words[3], "X", 0, kMaxShotDistance, value.x) ||
        !ParseDirection(c, c.words[4], "the horizontal direction", "left", "right", value.left) ||
        !ParseNumber(c, c.words[5], "Y", 0, kMaxShotDistance, value.y) ||
        !ParseDirection(c, c.words[6], "the vertical direction", "up", "down", value.up) ||
        !ParseNumber(c, c.words[7], "DELAY", 0, kMaxShotDelay, value.delay))
        return kExitUsage;
    editor.SelectShot(shot);
    // The old shot is read first so that the text line can show both values; the new one is read
    // back from the editor rather than taken from `value`, so the output shows what was stored.
    const Shot before = editor.ReadShot();
    // WriteShot returns 0 or an errno value, which strerror turns into the reason.
    if (const int written = editor.WriteShot(value); written != 0)
        return c.Refused("cannot write " + editor.PatternPath(editor.Gun()) + ": " +
                         std::strerror(written));
    if (c.json)
        PrintJson(c.out, ShotJson(shot, editor.ReadShot()));
    else
        std::fprintf(c.out, "gun %d shot %d: %s -> %s\n", editor.Gun(), shot,
                     ShotText(before).c_str(), ShotText(editor.ReadShot()).c_str());
    return 0;
}

int Files(const GunContext& c, ShootEditor& editor) {
    // RunGunCommand sends only reset, import and export here; `path` is the selected gun's pattern
    // file.
    const std::string& sub = c.words[1];
    const std::string path = editor.PatternPath(editor.Gun());
    if (sub == "reset") {
        if (c.words.size() != 2)
            return c.Usage("G reset");
        // ResetGun copies the shipped default over the pattern file; a non-zero result is an errno
        // value.
        if (const int r = editor.ResetGun(); r != 0)
            return c.Refused("cannot copy " + editor.DefaultPath(editor.Gun()) + " to " + path +
                             ": " + std::strerror(r));
        std::fprintf(c.out, "gun %d: the shipped pattern restored\n", editor.Gun());
        return 0;
    }
    if (c.words.size() != 3)
        return c.Usage(sub == "import" ? "G import FILE" : "G export FILE");
    const std::string& file = c.words[2];
    if (sub == "import") {
        std::string reason;
        // Import reports a text reason instead of an errno value; the message tells the user that
        // nothing was imported.
        if (editor.Import(file, reason) != 0)
            return c.Refused(file + ": " + reason + "; nothing imported");
        std::fprintf(c.out, "gun %d: %s -> %s\n", editor.Gun(), file.c_str(), path.c_str());
        return 0;
    }
    // Only export remains at this point.
    if (const int r = editor.Export(file); r != 0)
        return c.Refused("cannot copy " + path + " to " + file + ": " + std::strerror(r));
    std::fprintf(c.out, "gun %d: %s -> %s\n", editor.Gun(), path.c_str(), file.c_str());
    return 0;
}

// The first device of kind "mouse"; the dynamic_cast gives null when that object is not a
// CZentrelMouseDevice, which Send treats as no mouse.
CZentrelMouseDevice* FindMouse(const std::vector<SessionDevice>& devices) {
    for (const SessionDevice& d : devices)
        if (d.kind == "mouse")
            return dynamic_cast<CZentrelMouseDevice*>(d.device);
    return nullptr;
}

int Send(const GunContext& c, const ShootEditor& editor) {
    // Send takes no gun number, so "send" must be the only word.
    if (c.words.size() != 1)
        return c.Usage("send [--json]");
    DiscoverySession session;
    // A failed listing and a missing mouse get the same message.
    if (!session.Scan())
        return c.Refused("no mouse found");
    CZentrelMouseDevice* mouse = FindMouse(session.Devices());
    if (!mouse)
        return c.Refused("no mouse found");
    if (!mouse->CommandLink().Opened())
        return c.Refused("cannot open the mouse (permission?)");
    // The mouse is read with its selected profile before sending; EncodeShootBlock below encodes
    // the patterns of the mouse's ProfileFolder.
    const int read = ReadMouseWithSelectedProfile(*mouse);
    if (read != kResultOk)
        return c.Refused("cannot read the mouse: " + ResultText(read, "mouse") + " (result " +
                         std::to_string(read) + ")");
    const int sent = mouse->SendShootData();
    // The block is encoded again only to report its size. An empty block together with
    // kResultWriteFailed is read as patterns too long for one block.
    const size_t bytes = EncodeShootBlock(mouse->ProfileFolder()).size();
    // The JSON is printed before the result checks, so a failed send still shows its result code
    // before returning 1.
    if (c.json) {
        Json::Value v(Json::objectValue);
        v["r"] = sent;
        v["bytes"] = static_cast<Json::UInt64>(bytes);
        Json::Value counts(Json::arrayValue);
        for (int gun = 0; gun < kShootGuns; ++gun)
            counts.append(editor.Events(gun).size());
        v["events"] = counts;
        PrintJson(c.out, v);
    }
    if (sent == kResultWriteFailed && bytes == 0)
        return c.Refused("the patterns are too long for one block; nothing was sent");
    if (sent != kResultOk)
        return c.Refused("the patterns were not written: " + ResultText(sent, "mouse") +
                         " (result " + std::to_string(sent) + ")");
    if (!c.json)
        std::fprintf(c.out, "patterns of 4 guns sent (%zu bytes)\n", bytes);
    return 0;
}

}  // namespace

int RunGunCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    GunContext c;
    c.words = CommandWords(argc, argv, first, c.json);
    c.out = out;
    c.err = err;
    // With no words there is neither a gun nor "send" to act on.
    if (c.words.empty())
        return c.Usage("G show|set|import|export|reset ... | send");
    // The pattern files change under the mouse folder's lock, held for the whole command.
    const LockedFolder locked("mouse", "mouse gun", err);
    if (!locked.Ok())
        return 1;
    const std::string folder = locked.Path();
    // The editor edits files in the locked folder and copies shipped defaults from
    // DefaultDataFolder.
    ShootEditor editor(folder, DefaultDataFolder());
    // As the application does when it shows the mouse.
    if (const int without = editor.RestoreUnreadablePatterns(); without > 0)
        std::fprintf(err,
                     "r730ctl: mouse gun: %d gun(s) have no pattern file and no shipped default "
                     "to copy from %s\n",
                     without, DefaultDataFolder().c_str());
    // "send" is checked before the number parse because its first word is not a gun.
    if (c.words[0] == "send")
        return Send(c, editor);
    int gun = 0;
    // Guns run from 0 to kShootGuns - 1; any other word is a usage error.
    if (!ParseNumber(c, c.words[0], "G", 0, kShootGuns - 1, gun))
        return kExitUsage;
    editor.SelectGun(gun);
    if (c.words.size() < 2)
        return c.Usage("G show|set|import|export|reset ...");
    // From here on, refusals name the subcommand, for example "mouse gun set".
    c.name = "mouse gun " + c.words[1];
    if (c.words[1] == "show")
        return Show(c, editor);
    if (c.words[1] == "set")
        return Set(c, editor);
    if (c.words[1] == "import" || c.words[1] == "export" || c.words[1] == "reset")
        return Files(c, editor);
    std::fprintf(err,
                 "r730ctl: mouse gun: unknown subcommand '%s' (show, set, import, export, reset; "
                 "or 'gun send')\n",
                 c.words[1].c_str());
    return kExitUsage;
}
