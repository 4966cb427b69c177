/*
 * Lists the function of every key position and gives one position a new function, for `keyboard
 * keys` and `keyboard assign`. Both load the macro library's names first so that macro assignments
 * get labels, then read the keyboard through snapshots. DescribeKey turns one snapshot position
 * into a KeyRow, which KeyJson or the table printer renders. AssignKeyboardKey stores the new
 * assignment in the profile and sends the key data. If the macros do not fit, it stores the
 * default back and sends only the key table. Its exit code combines the save, the write and
 * whether the position has a slot on the keyboard.
 */
#include "cli/keyboard_keys.h"

#include <optional>
#include <string>
#include <vector>

#include <json/json.h>

#include "cli/keyboard_command.h"
#include "cli/result_text.h"
#include "devices/device_types.h"
#include "devices/key_assignment_editor.h"
#include "devices/key_codes.h"
#include "devices/key_data.h"
#include "devices/keyboard_snapshot.h"
#include "profiles/macro_library.h"

namespace {

// Reads the library from the keyboard's profile folder on every call. The names keep library
// order, so a macro index n is labelled by names[n].
std::vector<std::string> MacroLibraryNames(CZentrelKeyboardDevice& keyboard) {
    CMacroLibrary library(keyboard.ProfileFolder());
    std::vector<std::string> names;
    for (const MacroEntry& entry : library.Load())
        names.push_back(entry.name);
    return names;
}

// One position as it is shown. label, slot and led stay empty when there is none; they print as
// "-" or "none" in the table and as null in JSON.
struct KeyRow {
    size_t position = 0;
    std::optional<std::string> label;
    uint32_t code = 0;
    uint32_t factory = 0;
    std::optional<int> slot;
    std::optional<int> led;
};

// position must index k.keys. The factory code comes from KeyboardFactoryTriple, not from the
// snapshot, so it is the same whatever the profile holds.
KeyRow DescribeKey(const KeyboardSnapshot& k, size_t position,
                   const std::vector<std::string>& macroNames) {
    const KeyboardSnapshotKey& key = k.keys[position];
    KeyRow row;
    row.position = position;
    if (const std::optional<AssignmentText> text =
            AssignmentLabel(key.current, kTypeKeyboard, macroNames))
        row.label = text->Display();
    row.code = key.current.Packed();
    row.factory = KeyboardFactoryTriple(position).Packed();
    // kKeyboardUnmapped marks a position with no slot or no LED; such a field stays empty instead
    // of holding the marker value.
    if (key.slot != kKeyboardUnmapped)
        row.slot = key.slot;
    if (key.led != kKeyboardUnmapped)
        row.led = key.led;
    return row;
}

// At least six uppercase hex digits, e.g. 0x1A2B3C gives "0x1A2B3C" and 0x42 gives "0x000042". A
// full 32-bit value needs 11 bytes with the terminator, so the buffer of 16 always fits.
std::string CodeText(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", code);
    return text;
}

std::string OrNone(const std::optional<int>& v) {
    return v ? std::to_string(*v) : "none";
}

// The row's fields are added to v. AssignKeyboardKey passes the commit JSON here so that one
// object carries both the key and saved/sent/result.
Json::Value KeyJson(const KeyRow& row, Json::Value v = Json::Value(Json::objectValue)) {
    v["position"] = static_cast<int>(row.position);
    v["label"] = row.label ? Json::Value(*row.label) : Json::Value();
    v["code"] = CodeText(row.code);
    v["factory"] = CodeText(row.factory);
    v["slot"] = row.slot ? Json::Value(*row.slot) : Json::Value();
    v["led"] = row.led ? Json::Value(*row.led) : Json::Value();
    return v;
}

}  // namespace

// Positions without a key are skipped. The table header prints first and each row follows it as it
// is read; JSON gathers all rows and prints one {"keys": [...]} object at the end. Always returns
// 0.
int ShowKeyboardKeys(CZentrelKeyboardDevice& keyboard, const KeyboardRequest& r, std::FILE* out) {
    const std::vector<std::string> macros = MacroLibraryNames(keyboard);
    const KeyboardSnapshot k = TakeKeyboardSnapshot(keyboard);
    Json::Value list(Json::arrayValue);
    if (!r.json)
        std::fprintf(out, "position  %-24s  %-8s  %-8s  slot  led\n", "function", "code",
                     "factory");
    for (size_t j = 0; j < kKeyboardPositionCount; ++j) {
        if (!k.keys[j].hasKey)
            continue;
        const KeyRow row = DescribeKey(k, j, macros);
        if (r.json) {
            list.append(KeyJson(row));
        } else {
            std::fprintf(out, "%8zu  %-24s  %-8s  %-8s  %4s  %3s\n", j,
                         row.label.value_or("-").c_str(), CodeText(row.code).c_str(),
                         CodeText(row.factory).c_str(), OrNone(row.slot).c_str(),
                         OrNone(row.led).c_str());
        }
    }
    if (r.json) {
        Json::Value v(Json::objectValue);
        v["keys"] = list;
        PrintJson(out, v);
    }
    return 0;
}

int AssignKeyboardKey(CZentrelKeyboardDevice& keyboard, const KeyboardRequest& r, std::FILE* out,
                      std::FILE* err) {
    // The parser already limited the position to the layout's range. This check compares it with
    // the profile's key list, which may be shorter.
    const auto position = static_cast<size_t>(r.position);
    if (position >= keyboard.Keys().size()) {
        std::fprintf(err, "r730ctl: keyboard assign: the profile has no key at position %zu\n",
                     position);
        return 2;
    }
    const std::vector<std::string> macros = MacroLibraryNames(keyboard);
    const ButtonFunction& f = r.function;
    // Only the generic macro function carries a library index; special and memory functions skip
    // this check. A negative index turns into a huge size_t and fails too. Example: with 3 macros,
    // index 5 is rejected with "0 to 2".
    if (!r.own.used && f.type == FunctionType::Macro &&
        static_cast<size_t>(f.macro) >= macros.size()) {
        if (macros.empty())
            std::fprintf(err, "r730ctl: keyboard assign: macro: the macro library is empty\n");
        else
            std::fprintf(err,
                         "r730ctl: keyboard assign: macro: INDEX must be a macro of the library, "
                         "0 to %zu, not '%d'\n",
                         macros.size() - 1, f.macro);
        return 2;
    }
    // Taken before anything is stored, so the plain output can show the old function beside the
    // new one.
    const KeyRow before = DescribeKey(TakeKeyboardSnapshot(keyboard), position, macros);
    // The profile's entry is copied so BuildButtonEntry can start from it. A keyboard-only
    // function replaces only the current assignment.
    KeyEntry entry = keyboard.Keys()[position];
    if (r.own.used)
        entry.current = r.own.assignment;
    else
        entry = BuildButtonEntry(f, entry, macros, kTypeKeyboard);
    DeviceCommit commit;
    // saved holds the result of this first store. sent keeps its default until the key data has
    // been written.
    commit.saved = keyboard.StoreKeyAssignment(position, entry.current);
    const KeyDataResult data = keyboard.SendKeyData();
    if (data.r > 0) {
        // The macros do not fit the keyboard: the key gets its default back,
        // as the key editor does, and that is written instead.
        const KeyDataMessage m = MessageForKeyData(data.r, KeyDataPath::kEdit, 0);
        std::fprintf(err,
                     "r730ctl: keyboard assign: the macros do not fit the keyboard (result %d, "
                     "%s %d); position %zu keeps its default function\n",
                     data.r, m.id.c_str(), m.value, position);
        // The second store's result is not kept, so commit.saved still reports the requested
        // assignment. Exit code 1 follows whatever the key-table write returns.
        keyboard.StoreKeyAssignment(position, keyboard.Keys()[position].defaultAssignment);
        const int keyTable = keyboard.SendKeyAssignments();
        if (r.json) {
            // The JSON shows the key after the default was restored. Both result and macros carry
            // the key-data code, and key_table carries the separate key-table write.
            Json::Value v = KeyJson(DescribeKey(TakeKeyboardSnapshot(keyboard), position, macros),
                                    KeyboardCommitJson(commit));
            v["sent"] = false;
            v["result"] = data.r;
            v["macros"] = data.r;
            v["message"] = m.id;
            v["message_value"] = m.value;
            v["key_table"] = keyTable;
            PrintJson(out, v);
        }
        return 1;
    }
    // The key-table part of SendKeyData decides whether the keyboard took the change.
    commit.sent = data.keyTable;
    const KeyRow after = DescribeKey(TakeKeyboardSnapshot(keyboard), position, macros);
    if (r.json) {
        Json::Value v = KeyJson(after, KeyboardCommitJson(commit));
        v["macros"] = data.macros;
        // A nonzero macro result marks the JSON as not sent even when the key table was accepted.
        if (data.macros != 0)
            v["sent"] = false;
        PrintJson(out, v);
    } else {
        std::fprintf(out, "position %zu: %s (%s) -> %s (%s), slot %s\n", position,
                     before.label.value_or("-").c_str(), CodeText(before.code).c_str(),
                     after.label.value_or("-").c_str(), CodeText(after.code).c_str(),
                     OrNone(after.slot).c_str());
    }
    // Checked after the output, so JSON or the before/after line still prints before exit code 1.
    if (data.macros < 0) {
        std::fprintf(err,
                     "r730ctl: keyboard assign: the profile was saved, but writing the macros "
                     "to the keyboard failed (message_text_7)\n");
        return 1;
    }
    const int status = KeyboardCommitStatus(r.name, commit, err);
    // The keyboard can report success and still leave the key unchanged when the position has no
    // slot, so this case returns 1.
    if (status == 0 && !after.slot) {
        std::fprintf(err,
                     "r730ctl: keyboard assign: the profile was saved, but the keyboard has no "
                     "slot for position %zu (its factory function is not in the keyboard's key "
                     "table), so the keyboard keeps its old function\n",
                     position);
        return 1;
    }
    return status;
}
