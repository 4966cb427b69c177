/*
 * Lists and changes the mouse's button functions for `mouse buttons` and `mouse assign`. Each
 * button becomes a ButtonRow, built from the key table, the macro library's names (needed to label
 * macro functions) and the button map's slot. Rows are printed as an aligned table or as JSON.
 * Assigning first checks the button and macro indices. It then stores the function in the profile
 * and sends the key data together with the macros the keys use. If those macros do not fit, the
 * button's default is stored and the key table is sent again. The exit code comes from
 * CommitStatus and from whether the button has a slot.
 */
#include "cli/mouse_buttons.h"

#include <optional>
#include <string>
#include <vector>

#include <json/json.h>

#include "cli/mouse_commit.h"
#include "cli/result_text.h"
#include "devices/device_types.h"
#include "devices/key_assignment_editor.h"
#include "profiles/macro_library.h"

namespace {

// The macro library's names, in library order.
std::vector<std::string> MacroLibraryNames(CZentrelMouseDevice& mouse) {
    // The library is loaded from the mouse's profile folder on every call. Names keep library
    // order, so a macro index in an assignment matches its position in this vector.
    CMacroLibrary library(mouse.ProfileFolder());
    std::vector<std::string> names;
    for (const MacroEntry& entry : library.Load())
        names.push_back(PrintableText(entry.name));  // labels are printed
    return names;
}

// One button as the commands show it. code and defaultCode are the packed assignments. slot stays
// empty when the button map is shorter than the key table or holds kNoSlot there.
struct ButtonRow {
    size_t index = 0;
    std::optional<std::string> label;  // none: the page lists no text for it
    uint32_t code = 0;
    uint32_t defaultCode = 0;
    std::optional<int> slot;
};

ButtonRow DescribeButton(const CZentrelMouseDevice& mouse, size_t index,
                         const std::vector<std::string>& macroNames) {
    ButtonRow row;
    row.index = index;
    // at() throws for an index past the key table. Both callers stay inside it: the listing loop
    // is bounded by the table's size, and assign checks the index first.
    const KeyEntry& key = mouse.Keys().at(index);
    if (const std::optional<AssignmentText> text =
            AssignmentLabel(key.current, kTypeMouse, macroNames))
        row.label = text->Display();
    row.code = key.current.Packed();
    row.defaultCode = key.defaultAssignment.Packed();
    // The map can be shorter than the key table, so the index is checked against the map's own
    // size before it is read.
    if (index < mouse.ButtonMap().size() && mouse.ButtonMap()[index] != kNoSlot)
        row.slot = mouse.ButtonMap()[index];
    return row;
}

// Zero-pads to at least six hex digits: 0x1234 prints as "0x001234". Sixteen bytes hold "0x", up
// to eight digits and the terminator.
std::string CodeText(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", code);
    return text;
}

std::string LabelText(const ButtonRow& row) {
    return row.label.value_or("-");
}
std::string SlotText(const ButtonRow& row) {
    return row.slot ? std::to_string(*row.slot) : "none";
}

// Adds the row's members to the object it is given. Assign passes CommitJson's object here, so
// that one JSON line carries both the commit result and the row.
Json::Value ButtonJson(const ButtonRow& row, Json::Value v = Json::Value(Json::objectValue)) {
    v["button"] = static_cast<int>(row.index);
    // A missing label or slot becomes JSON null, where the text table shows "-" or "none".
    v["label"] = row.label ? Json::Value(*row.label) : Json::Value();
    v["code"] = CodeText(row.code);
    v["default"] = CodeText(row.defaultCode);
    v["slot"] = row.slot ? Json::Value(*row.slot) : Json::Value();
    return v;
}

}  // namespace

int ShowMouseButtons(CZentrelMouseDevice& mouse, const MouseRequest& r, std::FILE* out) {
    const std::vector<std::string> macros = MacroLibraryNames(mouse);
    // In text mode, the header widths match the row format so the columns line up.
    Json::Value list(Json::arrayValue);
    if (!r.json)
        std::fprintf(out, "button  %-30s  %-8s  %-8s  slot\n", "function", "code", "default");
    for (size_t i = 0; i < mouse.Keys().size(); ++i) {
        const ButtonRow row = DescribeButton(mouse, i, macros);
        if (r.json) {
            list.append(ButtonJson(row));
        } else {
            std::fprintf(out, "%6zu  %-30s  %-8s  %-8s  %s\n", i, LabelText(row).c_str(),
                         CodeText(row.code).c_str(), CodeText(row.defaultCode).c_str(),
                         SlotText(row).c_str());
        }
    }
    if (r.json) {
        Json::Value v(Json::objectValue);
        v["buttons"] = list;
        PrintJson(out, v);
    }
    return 0;
}

int AssignMouseButton(CZentrelMouseDevice& mouse, const MouseRequest& r, std::FILE* out,
                      std::FILE* err) {
    const auto button = static_cast<size_t>(r.button);
    // The button index is checked against the profile's key table before anything is read or
    // stored.
    if (button >= mouse.Keys().size()) {
        std::fprintf(err, "r730ctl: mouse assign: the profile has buttons 0 to %zu only\n",
                     mouse.Keys().size() - 1);
        return 2;
    }
    const std::vector<std::string> macros = MacroLibraryNames(mouse);
    const ButtonFunction& f = r.function;
    // A macro function must name an entry of the library. An empty library gets its own message,
    // because the range 0 to size-1 would make no sense there.
    if (f.type == FunctionType::Macro && static_cast<size_t>(f.macro) >= macros.size()) {
        if (macros.empty())
            std::fprintf(err, "r730ctl: mouse assign: macro: the macro library is empty\n");
        else
            std::fprintf(err,
                         "r730ctl: mouse assign: macro: INDEX must be a macro of the library, 0 "
                         "to %zu, not '%d'\n",
                         macros.size() - 1, f.macro);
        return 2;
    }
    // Captured before the store, so the text line can show the old function next to the new one.
    const ButtonRow before = DescribeButton(mouse, button, macros);
    const KeyEntry entry = BuildButtonEntry(f, mouse.Keys()[button], macros);
    MouseCommit commit;
    // saved keeps StoreKeyAssignment's result; CommitJson counts 0 as saved.
    commit.saved = mouse.StoreKeyAssignment(button, entry.current);
    // The macros the keys use go to the mouse with the key table.
    const KeyDataResult data = mouse.SendKeyData();
    if (data.r > 0) {
        // The macros do not fit the mouse: the button gets its default back,
        // as the key editor does, and that is written instead.
        const KeyDataMessage m = MessageForKeyData(data.r, KeyDataPath::kEdit, 0);
        std::fprintf(err,
                     "r730ctl: mouse assign: the macros do not fit the mouse (result %d, %s "
                     "%d); button %zu keeps its default function\n",
                     data.r, m.id.c_str(), m.value, button);
        mouse.StoreKeyAssignment(button, mouse.Keys()[button].defaultAssignment);
        // The default is written with the key table alone. This result appears only in the JSON,
        // as key_table.
        const int keyTable = mouse.SendKeyAssignments();
        if (r.json) {
            // As the text says it: the encoder's number and the message.
            Json::Value v = ButtonJson(DescribeButton(mouse, button, macros), CommitJson(commit));
            // sent is forced to false here, and both result and macros carry the encoder's number,
            // so a JSON reader sees why nothing was sent.
            v["sent"] = false;
            v["result"] = data.r;
            v["macros"] = data.r;
            v["message"] = m.id;
            v["message_value"] = m.value;
            v["key_table"] = keyTable;
            PrintJson(out, v);
        }
        // Exit code 1 in both modes. In text mode only the error line was printed.
        return 1;
    }
    // sent is the key table's result; the macro write is reported separately as data.macros.
    commit.sent = data.keyTable;
    const ButtonRow after = DescribeButton(mouse, button, macros);
    if (r.json) {
        Json::Value v = ButtonJson(after, CommitJson(commit));
        v["macros"] = data.macros;
        // A failed macro write marks the JSON as not sent, even when the key table itself was
        // written.
        if (data.macros != 0)
            v["sent"] = false;
        PrintJson(out, v);
    } else {
        std::fprintf(out, "button %zu: %s (%s) -> %s (%s), slot %s\n", button,
                     LabelText(before).c_str(), CodeText(before.code).c_str(),
                     LabelText(after).c_str(), CodeText(after.code).c_str(),
                     SlotText(after).c_str());
    }
    // A negative macro result means the profile was stored but the macros did not reach the mouse.
    // This gives 1 after the normal output is printed.
    if (data.macros < 0) {
        std::fprintf(err,
                     "r730ctl: mouse assign: the profile was saved, but writing the macros "
                     "to the mouse failed (message_text_7)\n");
        return 1;
    }
    const int status = CommitStatus(r, commit, err);
    // Even a successful commit gives 1 when the button has no slot in the mouse's table, because
    // the mouse itself cannot change that button.
    if (status == 0 && !after.slot) {
        // The mouse's table had no slot holding this button's factory function.
        std::fprintf(err,
                     "r730ctl: mouse assign: the profile was saved, but the mouse has no slot "
                     "for button %zu (its factory function is not in the mouse's key table), so "
                     "the mouse keeps its old function\n",
                     button);
        return 1;
    }
    return status;
}
