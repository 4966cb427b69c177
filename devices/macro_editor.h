// The macro editor without its widgets: the device's macro library as a list
// of names, the selected macro as a list of action rows (an event object and
// the text of its delay field), the operations on both lists, and recording:
// key and mouse button events turned into rows with the timing, auto-repeat,
// lock-key and row-limit rules. The widget mirrors this state; the CLI's
// recorder uses it as it is.
//
// Time is given to the recording operations as a millisecond tick, so the
// caller decides the clock.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "profiles/macro_library.h"

// How the delays of recorded rows are made.
enum class MacroTiming {
    kMeasured = 1,  // the time since the previous event
    kConstant = 2,  // the constant delay
    kNone = 3,      // 0
};

// Where recorded events go.
enum class MacroRecordMode {
    kAppend = 4,   // at the end
    kBefore = 8,   // before the selected row
    kAfter = 16,   // after the selected row
    kSingle = 32,  // replace the selected row's event
};

// The mouse buttons as event objects carry them ("Button" of Type 1).
enum class MacroMouseButton : uint8_t {
    kLeft = 0x01,
    kRight = 0x02,
    kMiddle = 0x04,
    kBack = 0x08,
    kForward = 0x10,
};

enum class MacroMoveDirection { kLeft, kRight, kUp, kDown };

inline constexpr int kMacroTypeMouseButton = 1;
inline constexpr int kMacroTypeMoveX = 4;
inline constexpr int kMacroTypeMoveY = 5;
inline constexpr int kMacroTypeModifier = 9;
inline constexpr int kMacroTypeKey = 10;
inline constexpr char kDefaultConstantDelay[] = "50";

// One row of the action list.
struct MacroAction {
    Json::Value event;  // {"Button", "Action", "Type", "Delay"}
    std::string delay;  // the delay field's text
};

// How a row looks: the name label (a language id and its style), the action
// label (the direction, or the distance of a move) and its style.
struct MacroRowLook {
    std::string nameId;  // empty: no name (types 2 and 3, unknown events)
    std::string nameStyle;
    bool showsDirection = false;  // the action label says "down" or "up"
    bool down = false;
    std::string actionText;  // the distance of a move
    std::string actionStyle;
};

MacroRowLook LookOfEvent(const Json::Value& event);
// The delay field's text for an event: its "Delay" as digits, above 65534 shown as 65535.
std::string DelayFieldText(const Json::Value& event);
// A key event: the capture table's row for the set-1 scan code and extended
// flag; nothing for keys outside the table and for the lock keys.
std::optional<Json::Value> KeyEvent(uint8_t scanCode, bool extended, bool down);
Json::Value MouseButtonEvent(MacroMouseButton button, bool down);

class MacroEditor {
  public:
    static constexpr size_t kMaxRows = CMacroLibrary::kMaxEditorEvents;

    MacroEditor() = default;
    // The device's data folder; loads the library and selects nothing.
    void SetFolder(const std::string& folder);
    const std::string& Folder() const { return folder_; }
    // Re-reads the library (after a change by someone else) and keeps the
    // selection when its id is still there.
    void ReloadLibrary();
    const std::vector<MacroEntry>& Macros() const { return library_.Entries(); }
    CMacroLibrary& Library() { return library_; }

    // ---- the name list ----
    int SelectedMacro() const { return selectedMacro_; }
    // Selects a macro (-1: none) and fills the action list from its file.
    void SelectMacro(int index);
    // Action tools, export, delete and rename are usable.
    bool ToolsEnabled() const { return selectedMacro_ >= 0; }
    // A new macro with the default name, selected. Empty when the library is
    // full or its index could not be written.
    std::string CreateMacro();
    MacroRenameResult RenameSelected(const std::string& name);
    // Imports a macro file (refused as unreadable when it is no macro file or
    // holds more events than the device takes) and selects it.
    MacroImportResult Import(const std::string& path);
    bool ExportSelected(const std::string& path) const;
    // After the library lost a macro (the delete with its key fix-up): the
    // library re-read, the first macro selected.
    void AfterDelete();

    // ---- the action list ----
    const std::vector<MacroAction>& Rows() const { return rows_; }
    int SelectedRow() const { return selectedRow_; }
    void SelectRow(int row);
    // The user left a delay field: its text kept for the save.
    void SetDelayText(int row, const std::string& text);
    // Move the selected row; false when it cannot move.
    bool MoveUp();
    bool MoveDown();
    bool MoveToTop();
    bool MoveToBottom();
    bool DeleteSelectedRow();
    void DeleteAllRows();
    // Hand insertion after the selected row (after row 0 without a
    // selection; at 0 in an empty list), with the constant delay; the new row
    // is selected. False when the list holds 58 rows already.
    bool InsertMouseButton(MacroMouseButton button, bool down);
    bool InsertClick(MacroMouseButton button);
    // distanceText: the field's text, decimal, its low 8 bits.
    bool InsertMove(MacroMoveDirection direction, const std::string& distanceText);
    // Saves the rows to the selected macro's file: 0 saved; rows − 58 for 59
    // rows or more; −1 no macro or the file could not be written. The rows
    // then show what was saved.
    int Save();
    // Reloads the selected macro from its file.
    void Reload() { SelectMacro(selectedMacro_); }

    // ---- recording ----
    // The constant delay field's text; read at the start of constant timing
    // and for hand insertion. Above 65535 it becomes 65535.
    void SetConstantDelayText(const std::string& text) { constantText_ = text; }
    const std::string& ConstantDelayText() const { return constantText_; }
    void StartRecording(MacroTiming timing, MacroRecordMode mode, uint64_t nowMs);
    void StopRecording() { recording_ = false; }
    bool Recording() const { return recording_; }
    MacroTiming Timing() const { return timing_; }
    MacroRecordMode Mode() const { return mode_; }
    // A key event while recording; true when it changed the list.
    bool RecordKey(uint8_t scanCode, bool extended, bool down, uint64_t nowMs);
    // A mouse button event while recording (the caller drops the click on the
    // stop button); true when it changed the list.
    bool RecordMouseButton(MacroMouseButton button, bool down, uint64_t nowMs);

  private:
    struct HeldKey {
        bool held = false;
        uint8_t scanCode = 0;
        bool extended = false;
    };
    // Auto-repeat: a press of the key held already is dropped.
    static bool PassesRepeatRule(HeldKey& held, uint8_t scanCode, bool extended, bool down);
    bool Record(Json::Value event, uint64_t nowMs);
    bool ReplaceSelected(const Json::Value& event);
    bool InsertByHand(Json::Value event);
    unsigned ConstantDelay() const;
    void FillRows();
    bool Move(int to);

    std::string folder_;
    CMacroLibrary library_{""};
    int selectedMacro_ = -1;
    std::vector<MacroAction> rows_;
    int selectedRow_ = -1;
    std::string constantText_ = kDefaultConstantDelay;
    bool recording_ = false;
    MacroTiming timing_ = MacroTiming::kMeasured;
    MacroRecordMode mode_ = MacroRecordMode::kAppend;
    uint64_t lastTick_ = 0;
    bool firstEventRecorded_ = false;
    HeldKey held_;        // append, before and after
    HeldKey heldSingle_;  // single-event editing
};
