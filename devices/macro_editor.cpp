/*
 * The editor state behind the macro window: it names stored events for display, turns captured key
 * and mouse input into event objects, and keeps one selected macro's rows in memory. SetFolder
 * loads the library, and SelectMacro fills rows_ from that macro's events. Row edits, hand
 * insertions and recording change only rows_ until Save passes them to the library. Recording
 * needs StartRecording first. After that, RecordKey and RecordMouseButton either overwrite the
 * selected row (single mode) or go through Record, which puts the measured or constant delay on
 * the row before the new one.
 */
#include "devices/macro_editor.h"

#include <algorithm>
#include <array>

#include "devices/key_codes.h"
#include "devices/macro_block.h"
#include "profiles/json_file_util.h"

namespace {

// The mouse events the editor names: Button (0 for moves), event code (Type,
// bit 7 for "down") and the language id of the name.
struct MouseEventRow {
    uint8_t button;
    uint8_t code;
    const char* nameId;
};

// Order matters: MouseEventName returns the first row whose code matches, and for the button type
// whose button also matches.
constexpr std::array<MouseEventRow, 14> kMouseEvents = {{
    {0x01, 0x81, "mouse_key_left"},
    {0x01, 0x01, "mouse_key_left"},
    {0x02, 0x81, "mouse_key_right"},
    {0x02, 0x01, "mouse_key_right"},
    {0x04, 0x81, "mouse_key_middle"},
    {0x04, 0x01, "mouse_key_middle"},
    {0x10, 0x81, "mouse_key_forward"},
    {0x10, 0x01, "mouse_key_forward"},
    {0x08, 0x81, "mouse_key_back"},
    {0x08, 0x01, "mouse_key_back"},
    {0, 0x84, "mouse_move_to_left_text"},
    {0, 0x04, "mouse_move_to_right_text"},
    {0, 0x85, "mouse_move_to_up_text"},
    {0, 0x05, "mouse_move_to_down_text"},
}};

constexpr uint8_t kKeyboardCategory = 0x20;
// Virtual-key values compared with CaptureRow::virtualKey so that the lock keys are never
// recorded.
constexpr uint16_t kCapsLockKey = 0x14;
constexpr uint16_t kNumLockKey = 0x90;
constexpr uint16_t kScrollLockKey = 0x91;

// A missing or non-string Action, or any text other than "down", counts as up.
bool IsDown(const Json::Value& event) {
    return event["Action"].isString() && event["Action"].asString() == "down";
}

// A missing or non-integer Type gives 0, which LookOfEvent gives no name or mouse style.
int TypeOf(const Json::Value& event) {
    return event["Type"].isIntegral() ? event["Type"].asInt() : 0;
}

// A missing or non-integer Button gives -1, which KeyboardEventName rejects and no mouse row
// matches.
int ButtonOf(const Json::Value& event) {
    return event["Button"].isIntegral() ? event["Button"].asInt() : -1;
}

std::string MouseEventName(int type, int button, bool down) {
    // The type with bit 7 set for down; for example type 4 down gives 0x84, which matches the
    // move-left row.
    const uint8_t code = static_cast<uint8_t>(type | (down ? 0x80 : 0));
    for (const MouseEventRow& row : kMouseEvents) {
        if (row.code != code)
            continue;
        // Only the button type must also match the button; other types are named by code alone,
        // whatever their Button.
        if (type != kMacroTypeMouseButton || row.button == button)
            return row.nameId;
    }
    return {};
}

// A modifier's button is looked up as Find's second argument and kept only when the row is one of
// the first kModifierRowCount; a key's button is looked up as the third argument.
std::string KeyboardEventName(int type, int button) {
    if (button < 0 || button > 0xFF)
        return {};
    const CodeTable& keys = KeyboardKeyTable();
    const auto b = static_cast<uint8_t>(button);
    std::optional<size_t> row;
    if (type == kMacroTypeKey)
        row = keys.Find(kKeyboardCategory, 0, b, kModifierRowCount);
    else if (type == kMacroTypeModifier)
        if (auto r = keys.Find(kKeyboardCategory, b, 0); r && *r < kModifierRowCount)
            row = r;
    return row ? keys.names[*row] : std::string();
}

// Delay starts as the string "0"; InsertByHand and Record overwrite it.
Json::Value MakeEvent(int button, const char* action, int type) {
    Json::Value event(Json::objectValue);
    event["Button"] = button;
    event["Action"] = action;
    event["Type"] = type;
    event["Delay"] = "0";
    return event;
}

unsigned DecimalValue(const std::string& text) {
    // Nine digits cannot overflow; more are above the limit anyway.
    const std::string digits = CMacroLibrary::NormaliseDelay(text);
    // Clamped to kMaxDelay; for example "70000" returns kMaxDelay.
    if (digits.size() > 9)
        return CMacroLibrary::kMaxDelay;
    return static_cast<unsigned>(
        std::min<unsigned long>(std::stoul(digits), CMacroLibrary::kMaxDelay));
}

}  // namespace

// Keyboard types get the keyboard style and a table name. Types 1 to 5 get the mouse style, and
// all but 2 and 3 are named by code. Move types show the Button value as their action text, 2 and
// 3 show no text, and every other type shows a down or up style with a direction.
MacroRowLook LookOfEvent(const Json::Value& event) {
    MacroRowLook look;
    const int type = TypeOf(event);
    const int button = ButtonOf(event);
    const bool down = IsDown(event);
    if (type == kMacroTypeKey || type == kMacroTypeModifier) {
        look.nameStyle = "macro_label_keyboard_style";
        look.nameId = KeyboardEventName(type, button);
    } else if (type >= 1 && type <= 5) {
        look.nameStyle = "macro_label_mouse_style";
        if (type != 2 && type != 3)
            look.nameId = MouseEventName(type, button, down);
    }
    if (type == kMacroTypeMoveX || type == kMacroTypeMoveY) {
        look.actionStyle = "macro_label_text_style";
        look.actionText = std::to_string(button);
    } else if (type == 2 || type == 3) {
        look.actionStyle = "macro_label_text_style";
    } else {
        look.actionStyle = down ? "macro_label_down_style" : "macro_label_up_style";
        look.showsDirection = true;
        look.down = down;
    }
    return look;
}

std::string DelayFieldText(const Json::Value& event) {
    const Json::Value& delay = event["Delay"];
    // An integer Delay is read as its decimal text; any other non-string type becomes "" before
    // normalising.
    const std::string text = delay.isString() || delay.isIntegral() ? delay.asString() : "";
    const std::string digits = CMacroLibrary::NormaliseDelay(text);
    // Shown as at most 65535.
    if (digits.size() > 5 || std::stoul(digits) > CMacroLibrary::kMaxDelay)
        return std::to_string(CMacroLibrary::kMaxDelay);
    // The normalised digits are shown only when they are at most kMaxDelay; for example 70000
    // shows as kMaxDelay.
    return digits;
}

std::optional<Json::Value> KeyEvent(uint8_t scanCode, bool extended, bool down) {
    const std::span<const CaptureRow> capture = CaptureTable();
    const uint8_t ext = extended ? 1 : 0;
    const auto found = std::find_if(capture.begin(), capture.end(), [&](const CaptureRow& r) {
        return r.scanCode == scanCode && r.extended == ext;
    });
    if (found == capture.end())
        return std::nullopt;
    // The lock keys keep working while recording and are never recorded.
    if (found->virtualKey == kCapsLockKey || found->virtualKey == kNumLockKey ||
        found->virtualKey == kScrollLockKey)
        return std::nullopt;
    // The capture table and the keyboard key table are parallel: a capture row's index selects the
    // key row.
    const KeyCodeRow& row = KeyboardKeyTable().rows[static_cast<size_t>(found - capture.begin())];
    const char* action = down ? "down" : "up";
    // A nonzero param2 makes a key event and a nonzero param1 a modifier event; a row with neither
    // records nothing.
    if (row.param2 != 0)
        return MakeEvent(row.param2, action, kMacroTypeKey);
    if (row.param1 != 0)
        return MakeEvent(row.param1, action, kMacroTypeModifier);
    return std::nullopt;
}

Json::Value MouseButtonEvent(MacroMouseButton button, bool down) {
    return MakeEvent(static_cast<int>(button), down ? "down" : "up", kMacroTypeMouseButton);
}

// ---- the name list ----

void MacroEditor::SetFolder(const std::string& folder) {
    // Replaces and loads the library, then clears the selection, which empties rows_; unsaved rows
    // are lost.
    folder_ = folder;
    library_ = CMacroLibrary(folder);
    library_.Load();
    SelectMacro(-1);
}

void MacroEditor::ReloadLibrary() {
    // The selection is kept by guid, because a reload can move the macro to another index.
    const std::string id =
        selectedMacro_ >= 0 && static_cast<size_t>(selectedMacro_) < Macros().size()
            ? Macros()[static_cast<size_t>(selectedMacro_)].guid
            : std::string();
    library_.Load();
    int keep = -1;
    for (size_t i = 0; i < Macros().size(); ++i)
        if (!id.empty() && Macros()[i].guid == id)
            keep = static_cast<int>(i);
    // Rows are refilled only when the index changes, so edits to a macro still at the same index
    // stay.
    if (keep != selectedMacro_)
        SelectMacro(keep);
}

void MacroEditor::SelectMacro(int index) {
    // An out-of-range index clears the selection; rows are always refilled from the library,
    // discarding unsaved edits.
    if (index < 0 || static_cast<size_t>(index) >= Macros().size())
        index = -1;
    selectedMacro_ = index;
    FillRows();
}

void MacroEditor::FillRows() {
    rows_.clear();
    selectedRow_ = -1;
    if (selectedMacro_ < 0)
        return;
    const Json::Value events = library_.ReadEvents(selectedMacro_);
    // Elements that are not objects are skipped; each row keeps its event and its delay field
    // text.
    for (const Json::Value& event : events)
        if (event.isObject())
            rows_.push_back({event, DelayFieldText(event)});
}

std::string MacroEditor::CreateMacro() {
    const std::string name = library_.Create();
    // After a successful create, the last macro of the list is selected.
    if (!name.empty())
        SelectMacro(static_cast<int>(Macros().size()) - 1);
    return name;
}

MacroRenameResult MacroEditor::RenameSelected(const std::string& name) {
    return library_.Rename(selectedMacro_, name);
}

MacroImportResult MacroEditor::Import(const std::string& path) {
    // Only a macro file the device could take is imported.
    std::string reason;
    // A non-empty path must pass the device's 64-event check before the library import; an empty
    // path goes straight to library_.Import.
    if (!path.empty() && !CMacroLibrary::CheckMacroDocument(CJsonFileUtil::ReadJsonFile(path),
                                                            kMaxDeviceMacroEvents, reason))
        return MacroImportResult::kUnreadable;
    int index = -1;
    const MacroImportResult r = library_.Import(path, &index);
    if (r == MacroImportResult::kImported)
        SelectMacro(index);
    return r;
}

bool MacroEditor::ExportSelected(const std::string& path) const {
    // False when no macro is selected.
    return selectedMacro_ >= 0 && library_.Export(selectedMacro_, path);
}

void MacroEditor::AfterDelete() {
    library_.Load();
    // Reloads after a delete done elsewhere and selects the first macro, or none when the library
    // is empty.
    SelectMacro(Macros().empty() ? -1 : 0);
}

// ---- the action list ----

void MacroEditor::SelectRow(int row) {
    // An out-of-range row clears the row selection.
    selectedRow_ = row >= 0 && static_cast<size_t>(row) < rows_.size() ? row : -1;
}

void MacroEditor::SetDelayText(int row, const std::string& text) {
    if (row >= 0 && static_cast<size_t>(row) < rows_.size())
        rows_[static_cast<size_t>(row)].delay = text;
}

bool MacroEditor::Move(int to) {
    // Needs a valid selected row and an in-range target; each caller here checks both before
    // calling.
    const auto from = static_cast<size_t>(selectedRow_);
    MacroAction moved = std::move(rows_[from]);
    rows_.erase(rows_.begin() + selectedRow_);
    rows_.insert(rows_.begin() + to, std::move(moved));
    selectedRow_ = to;
    return true;
}

bool MacroEditor::MoveUp() {
    return selectedRow_ > 0 && Move(selectedRow_ - 1);
}

bool MacroEditor::MoveDown() {
    const int n = static_cast<int>(rows_.size());
    // With 3 rows, selected row 1 moves to 2; selected row 2 returns false.
    return selectedRow_ != -1 && selectedRow_ < n - 1 && Move(selectedRow_ + 1);
}

bool MacroEditor::MoveToTop() {
    return selectedRow_ > 0 && Move(0);
}

bool MacroEditor::MoveToBottom() {
    const int n = static_cast<int>(rows_.size());
    return selectedRow_ != -1 && selectedRow_ < n - 1 && Move(n - 1);
}

bool MacroEditor::DeleteSelectedRow() {
    if (selectedRow_ < 0)
        return false;
    rows_.erase(rows_.begin() + selectedRow_);
    // The selection is cleared, not moved to a neighbour.
    selectedRow_ = -1;
    return true;
}

void MacroEditor::DeleteAllRows() {
    rows_.clear();
    selectedRow_ = -1;
}

unsigned MacroEditor::ConstantDelay() const {
    // The constant-delay text as a number, clamped to kMaxDelay.
    return DecimalValue(constantText_);
}

bool MacroEditor::InsertByHand(Json::Value event) {
    // A row that could not be saved is not added (the save refuses 59 rows).
    if (selectedMacro_ < 0 || rows_.size() >= kMaxRows)
        return false;
    const std::string delay = std::to_string(ConstantDelay());
    event["Delay"] = delay;
    // Inserts after the selected row, or after row 0 when none is selected, or at 0 into an empty
    // list; for example, 3 rows and no selection insert at 1.
    const size_t at = rows_.empty() ? 0 : static_cast<size_t>(std::max(selectedRow_, 0)) + 1;
    rows_.insert(rows_.begin() + static_cast<long>(at), {event, delay});
    selectedRow_ = static_cast<int>(at);
    return true;
}

bool MacroEditor::InsertMouseButton(MacroMouseButton button, bool down) {
    return InsertByHand(MouseButtonEvent(button, down));
}

bool MacroEditor::InsertClick(MacroMouseButton button) {
    // Room for both rows is checked first, so a down row is never added without room for its up
    // row.
    if (rows_.size() + 2 > kMaxRows)
        return false;
    return InsertMouseButton(button, true) && InsertMouseButton(button, false);
}

bool MacroEditor::InsertMove(MacroMoveDirection direction, const std::string& distanceText) {
    // The low 8 bits of the decimal number, however long it is.
    unsigned distance = 0;
    for (char c : CMacroLibrary::NormaliseDelay(distanceText))
        distance = (distance * 10 + static_cast<unsigned>(c - '0')) & 0xFF;
    const bool horizontal =
        direction == MacroMoveDirection::kLeft || direction == MacroMoveDirection::kRight;
    // Left and up are stored as "down", right and down as "up", which with the type picks the
    // matching row of kMouseEvents.
    const bool down =
        direction == MacroMoveDirection::kLeft || direction == MacroMoveDirection::kUp;
    return InsertByHand(MakeEvent(static_cast<int>(distance & 0xFF), down ? "down" : "up",
                                  horizontal ? kMacroTypeMoveX : kMacroTypeMoveY));
}

int MacroEditor::Save() {
    std::vector<MacroRow> rows;
    rows.reserve(rows_.size());
    for (const MacroAction& a : rows_)
        rows.push_back({a.delay, CJsonFileUtil::StyledText(a.event)});
    const int r = library_.Save(selectedMacro_, rows);
    // On failure rows_ stay as they were and the library's code is returned.
    if (r != 0)
        return r;
    // rows_ are rebuilt from the delay and event text handed to library_.Save.
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].delay = rows[i].delay;
        rows_[i].event = CJsonFileUtil::ParseJson(rows[i].event);
    }
    return 0;
}

// ---- recording ----

void MacroEditor::StartRecording(MacroTiming timing, MacroRecordMode mode, uint64_t nowMs) {
    timing_ = timing;
    mode_ = mode;
    // Measured delays count from the recording's start.
    lastTick_ = nowMs;
    if (timing == MacroTiming::kConstant)
        constantText_ = std::to_string(ConstantDelay());
    recording_ = true;
}

bool MacroEditor::PassesRepeatRule(HeldKey& held, uint8_t scanCode, bool extended, bool down) {
    // A second down of the held key, such as auto-repeat, is dropped. Its up releases it, and a
    // down of another key becomes the held key.
    const bool same = held.held && held.scanCode == scanCode && held.extended == extended;
    if (down) {
        if (same)
            return false;
        held = {true, scanCode, extended};
    } else if (same) {
        held.held = false;
    }
    return true;
}

bool MacroEditor::RecordKey(uint8_t scanCode, bool extended, bool down, uint64_t nowMs) {
    if (!recording_ || selectedMacro_ < 0)
        return false;
    // Single mode keeps its own held key, apart from the other modes.
    HeldKey& held = mode_ == MacroRecordMode::kSingle ? heldSingle_ : held_;
    if (!PassesRepeatRule(held, scanCode, extended, down))
        return false;
    std::optional<Json::Value> event = KeyEvent(scanCode, extended, down);
    if (!event)
        return false;
    if (mode_ == MacroRecordMode::kSingle)
        return ReplaceSelected(*event);
    return Record(std::move(*event), nowMs);
}

bool MacroEditor::RecordMouseButton(MacroMouseButton button, bool down, uint64_t nowMs) {
    if (!recording_ || selectedMacro_ < 0)
        return false;
    Json::Value event = MouseButtonEvent(button, down);
    if (mode_ == MacroRecordMode::kSingle)
        return ReplaceSelected(event);
    return Record(std::move(event), nowMs);
}

bool MacroEditor::ReplaceSelected(const Json::Value& event) {
    // Only Button, Type and Action are replaced; the row's delay stays.
    if (selectedRow_ < 0)
        return false;
    Json::Value& row = rows_[static_cast<size_t>(selectedRow_)].event;
    row["Button"] = event["Button"];
    row["Type"] = event["Type"];
    row["Action"] = event["Action"];
    return true;
}

bool MacroEditor::Record(Json::Value event, uint64_t nowMs) {
    if (rows_.size() >= kMaxRows)
        return false;  // recording goes on; further events are dropped
    const bool needsSelection =
        mode_ == MacroRecordMode::kBefore || mode_ == MacroRecordMode::kAfter;
    if (needsSelection && selectedRow_ < 0)
        return false;

    // Appends by default; before mode inserts at the selected row, and after mode just below it.
    size_t at = rows_.size();
    if (mode_ == MacroRecordMode::kBefore)
        at = static_cast<size_t>(selectedRow_);
    else if (mode_ == MacroRecordMode::kAfter)
        at = static_cast<size_t>(selectedRow_) + 1;

    unsigned delay = 0;
    if (timing_ == MacroTiming::kMeasured) {
        // Time since the last recorded event, clamped to kMaxDelay, or 0 when the clock went
        // backwards.
        delay = static_cast<unsigned>(std::min<uint64_t>(nowMs >= lastTick_ ? nowMs - lastTick_ : 0,
                                                         CMacroLibrary::kMaxDelay));
        lastTick_ = nowMs;
    } else if (timing_ == MacroTiming::kConstant) {
        delay = ConstantDelay();
    }

    // The new row: the constant, else 0; the first row of the list, or one
    // put at the top, gets the integer 0.
    if (at == 0)
        event["Delay"] = 0;
    else
        event["Delay"] = timing_ == MacroTiming::kConstant ? std::to_string(delay) : "0";
    const std::string field = DelayFieldText(event);
    rows_.insert(rows_.begin() + static_cast<long>(at), {std::move(event), field});

    // In before mode the selection moves down one so that the same row stays selected.
    if (mode_ == MacroRecordMode::kBefore)
        selectedRow_ = static_cast<int>(at) + 1;
    else
        selectedRow_ = static_cast<int>(at);

    // The row before the new one gets the delay: the pause up to this event.
    if (firstEventRecorded_ && at > 0) {
        MacroAction& previous = rows_[at - 1];
        previous.event["Delay"] = std::to_string(delay);
        previous.delay = std::to_string(delay);
    }
    firstEventRecorded_ = true;
    return true;
}
