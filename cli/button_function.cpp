/*
 * Parses the words after `mouse assign BUTTON` into a ButtonFunction, and turns a ButtonFunction
 * into a KeyEntry. ParseButtonFunction looks up the first word in kFunctions, resets the result
 * and hands the remaining words to a Reader. The Reader's methods consume one word at a time and,
 * on failure, write a message into the caller's error string. ReadArguments picks the grammar for
 * each function type. BuildButtonEntry writes a keyboard key directly into the assignment; for
 * every other type it fills a KeyAssignmentEditor's controls from the parsed fields and lets the
 * editor produce the entry.
 */
#include "cli/button_function.h"

#include <charconv>
#include <optional>

#include "cli/function_names.h"
#include "devices/key_assignment_editor.h"

namespace {

// usage is appended to the word to form the usage message for that function.
struct FunctionWord {
    const char* word;
    FunctionType type;
    const char* usage;  // the words after it
};

// Every word is distinct, so a lookup finds at most one row.
constexpr FunctionWord kFunctions[] = {
    {"default", FunctionType::Default, ""},
    {"button", FunctionType::MouseButton, " left|middle|right|forward|back"},
    {"tilt", FunctionType::Tilt, " left|right COUNT [speed S] [delay D]"},
    {"wheel", FunctionType::Wheel, " up|down COUNT [speed S] [delay D]"},
    {"dpi", FunctionType::Dpi, " up|down|cycle"},
    {"fire", FunctionType::Fire, " INTERVAL SHOTS"},
    {"key", FunctionType::KeyboardKey, " [MODIFIER+…]KEY"},
    {"media", FunctionType::Media, " NAME"},
    {"system", FunctionType::System, " sleep|wake|power"},
    {"macro", FunctionType::Macro, " INDEX [mode 0-3|repeat N]"},
    {"gun", FunctionType::GunKey, " 0-3"},
    {"shortcut", FunctionType::Shortcut, " NAME"},
};

// Walks words_ with the cursor at_. error_ refers to the caller's string, so a Reader must not
// outlive f, words or error.
class Reader {
  public:
    Reader(const FunctionWord& f, std::span<const std::string> words, std::string& error)
        : f_(f), words_(words), error_(error) {}

    bool More() const { return at_ < words_.size(); }
    // Always returns false, so a caller can write `return in.Usage();` and fail with the message
    // set.
    bool Usage() {
        error_ = std::string("usage: mouse assign BUTTON ") + f_.word + f_.usage;
        return false;
    }
    // The next word; a usage message when there is none.
    bool Next(std::string& word) {
        if (!More())
            return Usage();
        word = words_[at_++];
        return true;
    }
    // from_chars accepts only base-10 digits with an optional '-', with no '+' and no spaces. The
    // whole word must be used, so "12x" fails. The range check then rejects, for example, "300"
    // against 0..255.
    bool Number(const char* what, int min, int max, int& value) {
        std::string word;
        if (!Next(word))
            return false;
        const char* end = word.data() + word.size();
        const auto [stop, problem] = std::from_chars(word.data(), end, value);
        if (word.empty() || problem != std::errc() || stop != end || value < min || value > max) {
            error_ = std::string(f_.word) + ": " + what + " must be a whole number from " +
                     std::to_string(min) + " to " + std::to_string(max) + ", not '" + word + "'";
            return false;
        }
        return true;
    }
    bool Row(NamedTable table, const char* what, int& row) {
        std::string word;
        if (!Next(word))
            return false;
        const std::optional<int> found = FindNamedRow(table, word);
        if (!found) {
            error_ = std::string(f_.word) + ": " + what + " is one of " + NamedRowList(table) +
                     ", not '" + word + "'";
            return false;
        }
        row = *found;
        return true;
    }
    // Gives index 0 for the first word and 1 for the second; for example, "right" against
    // left/right gives 1.
    bool Choice(const char* first, const char* second, int& index) {
        std::string word;
        if (!Next(word))
            return false;
        if (word != first && word != second) {
            error_ =
                std::string(f_.word) + ": say " + first + " or " + second + ", not '" + word + "'";
            return false;
        }
        index = word == second ? 1 : 0;
        return true;
    }
    // Any word left over is a usage error.
    bool Done() { return More() ? Usage() : true; }

  private:
    const FunctionWord& f_;
    std::span<const std::string> words_;
    size_t at_ = 0;
    std::string& error_;
};

// COUNT [speed S] [delay D] of a tilt or a wheel.
bool ReadSteps(Reader& in, ButtonFunction& f) {
    // The options after COUNT may come in either order, each at most once. For example, "3 delay 2
    // speed 5" parses, while "3 speed 1 speed 2" gives the usage message.
    if (!in.Number("COUNT", kStepsMin, kStepsMax, f.count))
        return false;
    bool speed = false;
    bool delay = false;
    while (in.More()) {
        std::string option;
        // More() was just true, so Next cannot fail here.
        in.Next(option);
        if (option == "speed" && !speed) {
            speed = true;
            if (!in.Number("the speed", 0, kNibbleMax, f.speed))
                return false;
        } else if (option == "delay" && !delay) {
            delay = true;
            if (!in.Number("the delay", 0, kNibbleMax, f.delay))
                return false;
        } else {
            return in.Usage();
        }
    }
    return true;
}

// [MODIFIER+…]KEY: modifiers first, then the key (none after modifiers alone).
bool ReadKey(Reader& in, ButtonFunction& f, std::string& error) {
    std::string word;
    // The whole key specification is one word, and nothing may follow it.
    if (!in.Next(word) || !in.Done())
        return false;
    size_t start = 0;
    // Each piece before a '+' is taken as a modifier until one is not a modifier name. That piece
    // and everything after it, later '+' signs included, become the key. For example, "A+B+x" with
    // A and B modifier names sets both bits and looks up "x".
    while (start < word.size()) {
        const size_t plus = word.find('+', start);
        const uint8_t bit =
            plus == std::string::npos ? 0 : ModifierBit(word.substr(start, plus - start));
        if (bit == 0)
            break;
        f.modifiers |= bit;
        start = plus + 1;
    }
    const std::string key = word.substr(start);
    // A last piece that is itself a modifier gives a modifiers-only assignment. usage stays 0 from
    // the reset in ParseButtonFunction.
    if (const uint8_t bit = ModifierBit(key); bit != 0) {
        f.modifiers |= bit;
        return true;
    }
    const std::optional<uint8_t> usage = FindKeyUsage(key);
    if (!usage) {
        error = "key: unknown key '" + key + "' in '" + word + "'; say [MODIFIER+…]KEY with " +
                "MODIFIER one of " + kModifierWords + " and KEY one of " + KeyNameList() +
                " or a HID usage from 0x04 to 0xE7";
        return false;
    }
    f.usage = *usage;
    return true;
}

// INDEX alone keeps the reset mode. "repeat N" switches to kMacroModeRepeat and stores N in count.
bool ReadMacro(Reader& in, ButtonFunction& f) {
    if (!in.Number("the macro INDEX", 0, 255, f.macro))
        return false;
    if (!in.More())
        return true;
    std::string how;
    in.Next(how);
    bool ok = false;
    if (how == "mode") {
        ok = in.Number("the play mode", 0, kMacroPlayModeMax, f.macroMode);
    } else if (how == "repeat") {
        f.macroMode = kMacroModeRepeat;
        ok = in.Number("the repeat count", 0, 255, f.count);
    } else {
        return in.Usage();
    }
    return ok && in.Done();
}

// Every case must consume all the words. A Reader failure leaves its message in error, and ReadKey
// writes its own unknown-key message there.
bool ReadArguments(Reader& in, ButtonFunction& f, std::string& error) {
    switch (f.type) {
        case FunctionType::Default:
            return in.Done();
        case FunctionType::MouseButton:
            return in.Row(NamedTable::MouseButton, "the button", f.row) && in.Done();
        case FunctionType::Tilt:
            return in.Choice("left", "right", f.direction) && ReadSteps(in, f);
        case FunctionType::Wheel:
            return in.Choice("up", "down", f.direction) && ReadSteps(in, f);
        case FunctionType::Dpi:
            return in.Row(NamedTable::Dpi, "the DPI step", f.row) && in.Done();
        case FunctionType::Fire:
            return in.Number("the INTERVAL", 0, 255, f.interval) &&
                   in.Number("the number of SHOTS", 0, 255, f.count) && in.Done();
        case FunctionType::KeyboardKey:
            return ReadKey(in, f, error);
        case FunctionType::Media:
            return in.Row(NamedTable::Media, "the media key", f.row) && in.Done();
        case FunctionType::System:
            return in.Row(NamedTable::System, "the system key", f.row) && in.Done();
        case FunctionType::Macro:
            return ReadMacro(in, f);
        case FunctionType::GunKey:
            // The gun number, from 0 to kGunCount - 1, is stored in row like the named tables.
            return in.Number("the gun", 0, static_cast<int>(kGunCount) - 1, f.row) && in.Done();
        case FunctionType::Shortcut:
            return in.Row(NamedTable::Shortcut, "the shortcut", f.row) && in.Done();
        case FunctionType::None:
            break;
    }
    return false;
}

}  // namespace

bool ParseButtonFunction(std::span<const std::string> words, ButtonFunction& f,
                         std::string& error) {
    const FunctionWord* found = nullptr;
    // Empty input matches nothing and leads to the list of function words with no "not '...'"
    // part.
    for (const FunctionWord& w : kFunctions)
        if (!words.empty() && words.front() == w.word)
            found = &w;
    if (!found) {
        error =
            "say the function: default, button, tilt, wheel, dpi, fire, key, media, system, "
            "macro, gun or shortcut";
        if (!words.empty())
            error += ", not '" + words.front() + "'";
        return false;
    }
    // The reset stops fields of an earlier parse from reaching unused fields, such as the
    // modifiers that ReadKey ORs in.
    f = ButtonFunction{};
    f.type = found->type;
    // subspan(1) drops the function word, so the Reader sees only its arguments.
    Reader in(*found, words.subspan(1), error);
    return ReadArguments(in, f, error);
}

// For a keyboard key, the current assignment is copied and only its category and parameters are
// replaced. For the other types, the editor is opened on entry with the given mode and macro
// names, and its controls are filled in.
KeyEntry BuildButtonEntry(const ButtonFunction& f, const KeyEntry& entry,
                          std::span<const std::string> macroNames, int editorMode) {
    if (f.type == FunctionType::KeyboardKey) {
        // Any set of modifiers, left or right: the editor's options give one left one only.
        KeyAssignment key = entry.current;
        key.category = CategoryCode(AssignmentCategory::KeyboardKey);
        key.param1 = f.modifiers;
        key.param2 = f.usage;
        return {key, entry.defaultAssignment};
    }
    KeyAssignmentEditor editor;
    editor.SetEditorMode(editorMode);
    editor.SetMacroNames({macroNames.begin(), macroNames.end()});
    editor.OpenKey(entry);
    KeyEditorControls& c = editor.Controls();
    c.functionType = f.type;
    // Each row-based control gets the same f.row; the same holds for direction, count, speed and
    // delay, rather than choosing them by type.
    c.mouseButton = c.dpi = c.media = c.system = c.combination = c.gun = f.row;
    c.tiltDirection = c.wheelDirection = f.direction;
    // The count controls take text, so the parsed numbers are formatted with std::to_string.
    c.tiltCount = c.wheelCount = c.fireCount = c.repeatCount = std::to_string(f.count);
    c.tiltSpeed = c.wheelSpeed = std::to_string(f.speed);
    c.tiltDelay = c.wheelDelay = std::to_string(f.delay);
    c.fireInterval = std::to_string(f.interval);
    c.macro = f.macro;
    c.macroMode = f.macroMode;
    // The editor builds the result from the controls set above.
    return editor.ReadAssignment();
}
