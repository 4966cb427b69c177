// `r730ctl DEVICE macro record INDEX [--mode append|before N|after N]
// [--timing measured|constant MS|none] --device /dev/input/eventN…
// [--for SECONDS | --until-key KEY]`: keys and mouse buttons of the given
// input devices recorded into a macro with the editor's rules, then saved and
// sent as the editor does.
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/app_route.h"
#include "cli/macro_context.h"
#include "cli/macro_events.h"
#include "cli/result_text.h"
#include "cli/stop_signals.h"
#include "devices/macro_editor.h"
#include "hook/evdev_key_reader.h"

namespace {

constexpr char kUsage[] =
    "record INDEX [--mode append|before N|after N] [--timing measured|constant MS|none] "
    "--device /dev/input/eventN... [--for SECONDS | --until-key KEY]";

struct RecordOptions {
    // seconds and untilKey stay at -1 when unset, and row is used only by before and after.
    // ParseOptions refuses a run that sets both seconds and untilKey.
    int index = -1;
    MacroRecordMode mode = MacroRecordMode::kAppend;
    int row = -1;  // before / after
    MacroTiming timing = MacroTiming::kMeasured;
    std::string constant = kDefaultConstantDelay;
    std::vector<std::string> devices;
    int seconds = -1;
    int untilKey = -1;  // an evdev key code
};

bool ParseNumber(const std::string& word, long max, long& value) {
    // With at most nine digits, stol cannot overflow a long. Signs and spaces are refused. For
    // example, "86401" fails against a max of 86400, and an empty word fails too.
    if (word.empty() || word.size() > 9 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stol(word);
    return value <= max;
}

// A key by its Linux name ("esc", "KEY_ESC", "f12", "a") or evdev code.
int KeyCode(std::string name) {
    // The name is lowercased and a leading "key_" is dropped, so "KEY_ESC", "Key_Esc" and "esc"
    // all match. A plain number such as "30" is taken as a code up to KEY_MAX before any name
    // lookup.
    for (char& ch : name)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name.rfind("key_", 0) == 0)
        name = name.substr(4);
    long code = 0;
    if (ParseNumber(name, KEY_MAX, code))
        return static_cast<int>(code);
    struct Named {
        const char* name;
        int code;
    };
    static constexpr Named kNames[] = {
        {"esc", KEY_ESC},
        {"enter", KEY_ENTER},
        {"space", KEY_SPACE},
        {"tab", KEY_TAB},
        {"backspace", KEY_BACKSPACE},
        {"pause", KEY_PAUSE},
        {"f1", KEY_F1},
        {"f2", KEY_F2},
        {"f3", KEY_F3},
        {"f4", KEY_F4},
        {"f5", KEY_F5},
        {"f6", KEY_F6},
        {"f7", KEY_F7},
        {"f8", KEY_F8},
        {"f9", KEY_F9},
        {"f10", KEY_F10},
        {"f11", KEY_F11},
        {"f12", KEY_F12},
    };
    for (const Named& n : kNames)
        if (name == n.name)
            return n.code;
    // Letters in keyboard order.
    static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int kRowStart[] = {KEY_Q, KEY_A, KEY_Z};
    // A single letter adds its position in its row to the row's first code. For example, "e" sits
    // at position 2 of "qwertyuiop", giving KEY_Q + 2, which is KEY_E in Linux's numbering. The
    // name[0] test keeps strchr from matching the string terminator.
    if (name.size() == 1)
        for (int r = 0; r < 3; ++r)
            if (const char* at = std::strchr(kRows[r], name[0]); at && name[0])
                return kRowStart[r] + static_cast<int>(at - kRows[r]);
    // -1 marks an unknown name, and ParseOptions refuses --until-key on it.
    return -1;
}

// False after the usage message.
bool ParseOptions(const MacroContext& c, const CMacroLibrary& library, RecordOptions& o) {
    const std::vector<std::string>& w = c.words;
    // The index is checked first. ParseMacroIndex prints its own message, and the caller then
    // prints the usage line as well.
    if (w.size() < 2 || !ParseMacroIndex(c, library, w[1], o.index))
        return false;
    for (size_t i = 2; i < w.size(); ++i) {
        const bool hasNext = i + 1 < w.size();
        long value = 0;
        if (w[i] == "--mode" && hasNext) {
            const std::string& m = w[++i];
            if (m == "append") {
                o.mode = MacroRecordMode::kAppend;
            } else if ((m == "before" || m == "after") && i + 1 < w.size() &&
                       ParseNumber(w[i + 1], 1000, value)) {
                o.mode = m == "before" ? MacroRecordMode::kBefore : MacroRecordMode::kAfter;
                o.row = static_cast<int>(value);
                ++i;
            } else {
                return false;
            }
        } else if (w[i] == "--timing" && hasNext) {
            const std::string& t = w[++i];
            if (t == "measured") {
                o.timing = MacroTiming::kMeasured;
            } else if (t == "none") {
                o.timing = MacroTiming::kNone;
            } else if (t == "constant" && i + 1 < w.size() &&
                       ParseNumber(w[i + 1], CMacroLibrary::kMaxDelay, value)) {
                o.timing = MacroTiming::kConstant;
                // The constant delay is kept as its digit text because the editor takes it through
                // SetConstantDelayText.
                o.constant = w[++i];
            } else {
                return false;
            }
        } else if (w[i] == "--device" && hasNext) {
            // Every word up to the next option is a device.
            while (i + 1 < w.size() && w[i + 1].rfind("--", 0) != 0)
                o.devices.push_back(w[++i]);
        } else if (w[i] == "--for" && hasNext && ParseNumber(w[i + 1], 86400, value) && value > 0) {
            o.seconds = static_cast<int>(value);
            ++i;
        } else if (w[i] == "--until-key" && hasNext && (o.untilKey = KeyCode(w[i + 1])) >= 0) {
            ++i;
        } else {
            return false;
        }
    }
    // At least one device is required, and --for cannot be combined with --until-key.
    return !o.devices.empty() && !(o.seconds > 0 && o.untilKey >= 0);
}

uint64_t NowMs() {
    // The steady clock is used so that changes to the wall clock cannot distort measured delays.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

int RecordMacroCommand(const MacroContext& c) {
    CMacroLibrary library(c.folder);
    LoadMacroLibrary(c, library);
    RecordOptions o;
    if (!ParseOptions(c, library, o))
        return c.Usage(kUsage);

    MacroEditor editor;
    editor.SetFolder(c.folder);
    editor.SelectMacro(o.index);
    if (o.mode == MacroRecordMode::kBefore || o.mode == MacroRecordMode::kAfter) {
        // A macro with 3 rows refuses "--mode after 3" with the message "has no row 3 (it has 3)".
        // Valid rows are 0 to 2.
        if (static_cast<size_t>(o.row) >= editor.Rows().size())
            return c.Refused("the macro has no row " + std::to_string(o.row) + " (it has " +
                             std::to_string(editor.Rows().size()) + ")");
        editor.SelectRow(o.row);
    }
    editor.SetConstantDelayText(o.constant);

    for (const std::string& path : o.devices) {
        // Each path is opened only to confirm that EVIOCGVERSION works, then closed again before
        // the reader opens the devices. O_NONBLOCK keeps the open from waiting.
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return c.Refused("cannot read " + path + ": " + std::strerror(errno));
        int version = 0;
        const bool evdev = ioctl(fd, EVIOCGVERSION, &version) == 0;
        close(fd);
        if (!evdev)
            return c.Refused(path + " is not an input event device (/dev/input/eventN)");
    }

    StopSignals signals;
    if (!signals.Ok())
        return c.Refused("cannot set up the signal handlers");
    // The reader's callback runs on another thread, so every use of the editor on either side goes
    // through this lock.
    std::mutex lock;  // the editor, between the reader's thread and this one
    std::atomic<bool> untilKeySeen{false};
    size_t dropped = 0;
    EvdevKeyReader reader;
    // Recording starts before the reader, so the first key that arrives already has a time base.
    editor.StartRecording(o.timing, o.mode, NowMs());
    const int started = reader.Start(
        {}, o.devices,
        [&](const EvdevKey& k) {
            const uint64_t now = NowMs();
            // The stop key is handled before taking the lock, and both its press and release are
            // left out of the macro. The exchange means Wake runs only on the first sighting.
            if (o.untilKey >= 0 && k.code == o.untilKey) {
                // The stop key ends the recording and is not part of it.
                if (!untilKeySeen.exchange(true))
                    signals.Wake();
                return;
            }
            const std::lock_guard guard(lock);
            // Events that arrive after the stop key or after StopRecording are ignored, even
            // though the reader may still be running.
            if (untilKeySeen || !editor.Recording())
                return;
            const bool taken =
                k.button ? editor.RecordMouseButton(static_cast<MacroMouseButton>(k.button),
                                                    k.pressed, now)
                         : editor.RecordKey(k.key.scanCode, k.key.extended, k.pressed, now);
            // Events the editor refuses are counted, and the count appears as "dropped" in the
            // JSON output.
            if (!taken)
                ++dropped;
        },
        false);
    if (started != 0)
        return c.Refused("cannot read " + o.devices.front() + ": " + std::strerror(started));
    std::fprintf(c.err, "r730ctl: %s: recording%s\n", c.Name().c_str(),
                 o.seconds > 0     ? (" for " + std::to_string(o.seconds) + " s").c_str()
                 : o.untilKey >= 0 ? " until the stop key"
                                   : " until Ctrl+C");
    // The wait has a time limit only with --for. Otherwise it runs until a stop signal or a Wake
    // from the stop key.
    signals.Wait(o.seconds > 0 ? o.seconds * 1000 : -1);
    {
        const std::lock_guard guard(lock);
        // Recording is stopped under the lock before the reader stops, so a callback still running
        // sees Recording() as false and adds nothing.
        editor.StopRecording();
    }
    reader.Stop();

    // A positive result counts events beyond the limit, and a negative one means the file could
    // not be written.
    const int saved = editor.Save();
    if (saved > 0)
        return c.Refused(std::to_string(saved) +
                         " events more than the 58 a macro holds (message_text_26)");
    if (saved < 0)
        return c.Refused("cannot write " + library.MacroFilePath(o.index));
    // The events are read back from the library after saving, so the output shows what was
    // actually stored.
    const Json::Value events = editor.Library().ReadEvents(o.index);
    if (c.json) {
        Json::Value v(Json::objectValue);
        v["index"] = o.index;
        v["name"] = library.Entries()[static_cast<size_t>(o.index)].name;
        v["events"] = MacroEventsJson(events);
        v["dropped"] = static_cast<Json::UInt64>(dropped);
        PrintJson(c.out, v);
    } else {
        std::fprintf(c.out, "%d\t%s\t%u events\n%s", o.index,
                     PrintableText(library.Entries()[static_cast<size_t>(o.index)].name).c_str(),
                     events.size(), MacroEventsText(events).c_str());
    }
    // While the application runs, it sends the key data with its own
    // devices: only one process talks to them.
    std::string kind = c.kind, macro = "macro", sendKeys = "send-keys";
    char program[] = "r730ctl";
    char* words[] = {program, kind.data(), macro.data(), sendKeys.data()};
    if (const std::optional<int> routed = RunInApplication(4, words, 1, c.out, c.err))
        return *routed;
    return SendAfterMacroEdit(c);
}
