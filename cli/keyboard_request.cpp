/*
 * Turns the words after `keyboard` into a KeyboardRequest without touching any device. The
 * subcommand is found by its exact name in kSubcommands; then each action checks its word count
 * and its values. Numbers go through ParseInRange and flags take on/off. For assign, the
 * special/memory parser runs first and the shared button-function parser second, and that parser's
 * mouse-worded messages are rewritten for the keyboard. Every failure returns 2 with a message in
 * error; success returns 0 with the fields of that action set.
 */
#include "cli/keyboard_request.h"

#include <charconv>
#include <vector>

#include "cli/command_words.h"
#include "devices/keyboard_layout.h"

namespace {

// usage is appended straight after the name, so each non-empty one starts with a space.
struct Subcommand {
    const char* name;
    KeyboardAction action;
    const char* usage;  // the arguments after the name
};

// winlock, wkey and 6key share the Flag action; the KeyboardFlag is chosen later from the name.
constexpr Subcommand kSubcommands[] = {
    {"show", KeyboardAction::Show, ""},
    {"rate", KeyboardAction::Rate, " 0-3"},
    {"repeat", KeyboardAction::Repeat, " 0-31"},
    {"repeat-delay", KeyboardAction::RepeatDelay, " 0-3"},
    {"winlock", KeyboardAction::Flag, " on|off"},
    {"wkey", KeyboardAction::Flag, " on|off"},
    {"6key", KeyboardAction::Flag, " on|off"},
    {"defaults", KeyboardAction::Defaults, ""},
    {"keys", KeyboardAction::Keys, ""},
    {"assign", KeyboardAction::Assign, " POSITION FUNCTION…"},
};

// from_chars accepts no leading spaces or '+', and stop == end rejects trailing text. "07" gives
// 7, while "3x", " 3" and "" all fail. A leading '-' parses and is then rejected by min. value can
// be written even when the range check fails.
bool ParseInRange(const std::string& text, int min, int max, int& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, problem] = std::from_chars(begin, end, value);
    return !text.empty() && problem == std::errc() && stop == end && value >= min && value <= max;
}

// Example: ("rate", "the report-rate option", 0, 3, "9") gives "keyboard rate: the report-rate
// option must be a whole number from 0 to 3, not '9'".
std::string RangeError(const std::string& command, const char* what, int min, int max,
                       const std::string& given) {
    return "keyboard " + command + ": " + what + " must be a whole number from " +
           std::to_string(min) + " to " + std::to_string(max) + ", not '" + given + "'";
}

std::string Usage(const Subcommand& s) {
    return std::string("usage: keyboard ") + s.name + s.usage;
}

// special off|fn|smart|game, memory 1-5.
bool ParseOwnFunction(const std::vector<std::string>& words, KeyboardOnlyFunction& own,
                      std::string& error) {
    // true with own untouched means "not a keyboard-only function", and the caller goes on to the
    // generic parser. Callers must test own.used, not just the return value.
    if (words.empty() || (words[0] != "special" && words[0] != "memory"))
        return true;
    // Set before the word count is checked. A malformed special or memory still fails with its own
    // usage message rather than reaching the generic parser.
    own.used = true;
    if (words.size() != 2) {
        error = words[0] == "special" ? "usage: keyboard assign POSITION special off|fn|smart|game"
                                      : "usage: keyboard assign POSITION memory 1-5";
        return false;
    }
    if (words[0] == "memory") {
        int n = 0;
        if (!ParseInRange(words[1], 1, 5, n)) {
            error =
                "memory: the memory key must be a whole number from 1 to 5, not '" + words[1] + "'";
            return false;
        }
        // Memory key N is category 0xD0, param1 0xA2 and param2 N; e.g. `memory 3` stores param2 =
        // 3.
        own.assignment.category = 0xD0;
        own.assignment.param1 = 0xA2;
        own.assignment.param2 = static_cast<uint8_t>(n);
        return true;
    }
    // Every special word uses category 0xA0 with param2 0; only param1 differs, taken from this
    // table.
    static const struct {
        const char* word;
        uint8_t param1;
    } kSpecial[] = {{"off", 0x00}, {"fn", 0x01}, {"smart", 0x02}, {"game", 0x1B}};
    for (const auto& s : kSpecial) {
        if (words[1] == s.word) {
            own.assignment.category = 0xA0;
            own.assignment.param1 = s.param1;
            own.assignment.param2 = 0;
            return true;
        }
    }
    error = "special: say off, fn, smart or game, not '" + words[1] + "'";
    return false;
}

}  // namespace

int ParseKeyboardRequest(int argc, char** argv, int first, KeyboardRequest& r, std::string& error) {
    // CommandWords also sets r.json from the arguments.
    std::vector<std::string> words = CommandWords(argc, argv, first, r.json);
    if (words.empty()) {
        error =
            "keyboard: say what to do: show, rate, repeat, repeat-delay, winlock, wkey, "
            "6key, defaults, keys or assign";
        return 2;
    }
    const Subcommand* sub = nullptr;
    // The loop keeps the last match; the names are distinct, so at most one matches.
    for (const Subcommand& s : kSubcommands)
        if (words[0] == s.name)
            sub = &s;
    if (!sub) {
        error = "keyboard: unknown subcommand '" + words[0] +
                "' (show, rate, repeat, repeat-delay, winlock, wkey, 6key, defaults, keys, "
                "assign)";
        return 2;
    }
    r.action = sub->action;
    r.name = sub->name;
    // From here on, words holds only the subcommand's values.
    words.erase(words.begin());
    switch (r.action) {
        case KeyboardAction::Show:
        case KeyboardAction::Defaults:
        case KeyboardAction::Keys:
            if (!words.empty()) {
                error = Usage(*sub);
                return 2;
            }
            return 0;
        case KeyboardAction::Rate:
        case KeyboardAction::RepeatDelay:
        case KeyboardAction::Repeat: {
            if (words.size() != 1) {
                error = Usage(*sub);
                return 2;
            }
            // Rate and repeat-delay take 0-3; repeat takes 0 to kKeyboardRepeatMax.
            const int max = r.action == KeyboardAction::Repeat ? kKeyboardRepeatMax : 3;
            const char* what = r.action == KeyboardAction::Rate     ? "the report-rate option"
                               : r.action == KeyboardAction::Repeat ? "the repeat rate"
                                                                    : "the repeat-delay option";
            if (!ParseInRange(words[0], 0, max, r.value)) {
                error = RangeError(r.name, what, 0, max, words[0]);
                return 2;
            }
            return 0;
        }
        case KeyboardAction::Flag:
            // The "not '…'" part names the first word when there is one; e.g. `wkey yes` gives
            // "keyboard wkey: say on or off, not 'yes'", and `wkey` alone gives only "say on or
            // off".
            if (words.size() != 1 || (words[0] != "on" && words[0] != "off")) {
                error = "keyboard " + r.name + ": say on or off" +
                        (words.empty() ? std::string() : ", not '" + words[0] + "'");
                return 2;
            }
            r.on = words[0] == "on";
            // The typed name picks the flag, because the three subcommands share one action.
            r.flag = r.name == "winlock" ? KeyboardFlag::WinLock
                     : r.name == "wkey"  ? KeyboardFlag::W
                                         : KeyboardFlag::Key6;
            return 0;
        case KeyboardAction::Assign: {
            // A position and at least one word of function are needed.
            if (words.size() < 2) {
                error = Usage(*sub);
                return 2;
            }
            const int last = static_cast<int>(kKeyboardPositionCount) - 1;
            if (!ParseInRange(words[0], 0, last, r.position)) {
                error = RangeError(r.name, "POSITION", 0, last, words[0]);
                return 2;
            }
            // The range check does not prove a key exists; the layout can leave a position in
            // range empty.
            if (!KeyboardPositionHasKey(static_cast<size_t>(r.position))) {
                error = "keyboard assign: position " + words[0] +
                        " has no key (see `r730ctl keyboard keys`)";
                return 2;
            }
            const std::vector<std::string> rest(words.begin() + 1, words.end());
            if (!ParseOwnFunction(rest, r.own, error))
                return 2;
            // Keyboard-only functions are complete here and never reach the button-function
            // parser.
            if (r.own.used)
                return 0;
            // These are refused here with a keyboard-specific message.
            if (rest[0] == "dpi" || rest[0] == "gun") {
                error = "keyboard assign: " + rest[0] + " is a function of the mouse only";
                return 2;
            }
            if (!ParseButtonFunction(rest, r.function, error)) {
                // rfind(..., 0) == 0 tests for a prefix. The parser's list of functions is swapped
                // for the keyboard's, which adds special and memory.
                if (error.rfind("say the function", 0) == 0) {
                    error =
                        "say the function: default, button, tilt, wheel, fire, key, media, "
                        "system, macro, shortcut, special or memory, not '" +
                        rest[0] + "'";
                }
                // The parser speaks of the mouse's buttons.
                const std::string from = "mouse assign BUTTON";
                // Only the first occurrence is rewritten.
                if (const size_t at = error.find(from); at != std::string::npos)
                    error.replace(at, from.size(), "keyboard assign POSITION");
                return 2;
            }
            return 0;
        }
    }
    // Reached only if action holds a value the switch does not list.
    return 2;
}
