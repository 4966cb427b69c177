// The macro editor's model against a library in a temporary folder: the list
// operations and what they leave in the files, hand insertion, the row looks,
// and recording with its timing, auto-repeat, lock-key and row-limit rules.
#include "devices/macro_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/json_file_util.h"
#include "tests/temp_dir.h"

namespace {

// Set-1 scan codes.
constexpr uint8_t kA = 0x1E, kB = 0x30, kC = 0x2E, kCapsLock = 0x3A, kScrollLock = 0x46,
                  kNumLock = 0x45, kLeftCtrl = 0x1D;

class MacroEditorTest : public testing::Test {
  protected:
    void SetUp() override {
        editor_.SetFolder(dir_.Path());
        ASSERT_FALSE(editor_.CreateMacro().empty());
    }
    // The selected macro's file as saved.
    Json::Value SavedEvents() {
        return CJsonFileUtil::ReadJsonFile(editor_.Library().MacroFilePath(0))["Events"];
    }
    // "Type:Action:Button:Delay" per row.
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (const MacroAction& a : editor_.Rows())
            out.push_back(a.event["Type"].asString() + ":" + a.event["Action"].asString() + ":" +
                          a.event["Button"].asString() + ":" + a.delay);
        return out;
    }
    void Record(MacroTiming timing, MacroRecordMode mode = MacroRecordMode::kAppend) {
        editor_.StartRecording(timing, mode, now_);
    }
    bool Key(uint8_t scan, bool down, uint64_t after = 0, bool extended = false) {
        now_ += after;
        return editor_.RecordKey(scan, extended, down, now_);
    }
    void Fill(int rows) {
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(editor_.InsertMouseButton(MacroMouseButton::kLeft, i % 2 == 0));
    }

    TempDir dir_{"r730-macro-editor"};
    MacroEditor editor_;
    uint64_t now_ = 1000;
};

TEST_F(MacroEditorTest, ListOperationsReachTheLibraryFiles) {
    EXPECT_EQ(editor_.SelectedMacro(), 0);
    EXPECT_TRUE(editor_.ToolsEnabled());
    EXPECT_EQ(editor_.Macros()[0].name, "macro_1");
    EXPECT_EQ(editor_.RenameSelected("Fire"), MacroRenameResult::kRenamed);
    EXPECT_EQ(editor_.RenameSelected("FIRE"), MacroRenameResult::kDuplicate);
    EXPECT_EQ(editor_.RenameSelected("   "), MacroRenameResult::kBlank);

    Fill(3);
    ASSERT_EQ(editor_.Save(), 0);
    EXPECT_EQ(SavedEvents().size(), 3u);
    const Json::Value saved = CJsonFileUtil::ReadJsonFile(editor_.Library().MacroFilePath(0));
    EXPECT_EQ(saved["MacroName"].asString(), "Fire");
    EXPECT_EQ(saved["Version"].asInt(), 64);

    // Cancel puts back what the file holds.
    editor_.DeleteAllRows();
    editor_.Reload();
    EXPECT_EQ(editor_.Rows().size(), 3u);

    // Export and import give a second macro with the same events.
    const std::string exported = dir_.Path() + "/out/Fire.mac";
    std::filesystem::create_directory(dir_.Path() + "/out");
    ASSERT_TRUE(editor_.ExportSelected(exported));
    ASSERT_EQ(editor_.Import(exported), MacroImportResult::kImported);
    EXPECT_EQ(editor_.SelectedMacro(), 1);
    EXPECT_EQ(editor_.Macros()[1].name, "Fire(2)");
    EXPECT_EQ(editor_.Rows().size(), 3u);
    // A file that is no macro file is not imported.
    const std::string junk = dir_.Path() + "/out/junk.mac";
    ASSERT_EQ(CJsonFileUtil::WriteJsonFile(junk, Json::Value("no macro")), 0);
    EXPECT_EQ(editor_.Import(junk), MacroImportResult::kUnreadable);
    EXPECT_EQ(editor_.Macros().size(), 2u);

    // After the library lost a macro the first one is selected; none when empty.
    ASSERT_TRUE(editor_.Library().Delete(0));
    editor_.AfterDelete();
    EXPECT_EQ(editor_.SelectedMacro(), 0);
    ASSERT_TRUE(editor_.Library().Delete(0));
    editor_.AfterDelete();
    EXPECT_EQ(editor_.SelectedMacro(), -1);
    EXPECT_TRUE(editor_.Rows().empty());
    EXPECT_FALSE(editor_.ToolsEnabled());
}

TEST_F(MacroEditorTest, MovesKeepTheRowsAndFollowTheSelection) {
    for (int b : {1, 2, 4, 8, 16})
        ASSERT_TRUE(editor_.InsertMouseButton(static_cast<MacroMouseButton>(b), true));
    auto buttons = [this] {
        std::string s;
        for (const MacroAction& a : editor_.Rows())
            s += std::to_string(a.event["Button"].asInt()) + " ";
        return s;
    };
    ASSERT_EQ(buttons(), "1 2 4 8 16 ");
    editor_.SelectRow(0);
    EXPECT_FALSE(editor_.MoveUp());
    EXPECT_FALSE(editor_.MoveToTop());
    editor_.SelectRow(4);
    EXPECT_FALSE(editor_.MoveDown());
    EXPECT_FALSE(editor_.MoveToBottom());
    EXPECT_EQ(buttons(), "1 2 4 8 16 ");

    editor_.SelectRow(1);
    EXPECT_TRUE(editor_.MoveDown());
    EXPECT_EQ(buttons(), "1 4 2 8 16 ");
    EXPECT_EQ(editor_.SelectedRow(), 2);
    EXPECT_TRUE(editor_.MoveToBottom());
    EXPECT_EQ(buttons(), "1 4 8 16 2 ");
    EXPECT_TRUE(editor_.MoveToTop());
    EXPECT_EQ(buttons(), "2 1 4 8 16 ");
    EXPECT_EQ(editor_.SelectedRow(), 0);
    editor_.SetDelayText(0, "777");
    editor_.SelectRow(0);
    EXPECT_TRUE(editor_.MoveDown());
    EXPECT_EQ(editor_.Rows()[1].delay, "777");  // an edited delay moves with its row
    EXPECT_TRUE(editor_.DeleteSelectedRow());
    EXPECT_EQ(buttons(), "1 4 8 16 ");
    EXPECT_FALSE(editor_.DeleteSelectedRow());  // nothing selected now
}

TEST_F(MacroEditorTest, HandInsertionPlacesAndLooks) {
    // With an empty list at 0; without a selection after row 0.
    ASSERT_TRUE(editor_.InsertMove(MacroMoveDirection::kLeft, "20"));
    editor_.SelectRow(-1);
    ASSERT_TRUE(editor_.InsertMove(MacroMoveDirection::kDown, "300"));  // low 8 bits: 44
    ASSERT_TRUE(editor_.InsertMouseButton(MacroMouseButton::kBack, false));
    ASSERT_TRUE(editor_.InsertMouseButton(MacroMouseButton::kRight, true));
    ASSERT_TRUE(editor_.InsertMouseButton(MacroMouseButton::kRight, false));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"4:down:20:50", "5:up:44:50", "1:up:8:50",
                                                "1:down:2:50", "1:up:2:50"}));

    // "left_click" after row 2 of 5: down at 3, up at 4, the up row selected.
    editor_.SetConstantDelayText("70000");  // above the limit: 65535
    editor_.SelectRow(2);
    ASSERT_TRUE(editor_.InsertClick(MacroMouseButton::kLeft));
    EXPECT_EQ(Rows()[3], "1:down:1:65535");
    EXPECT_EQ(Rows()[4], "1:up:1:65535");
    EXPECT_EQ(editor_.SelectedRow(), 4);

    const MacroRowLook move = LookOfEvent(editor_.Rows()[0].event);
    EXPECT_EQ(move.nameId, "mouse_move_to_left_text");
    EXPECT_EQ(move.actionText, "20");
    EXPECT_EQ(move.actionStyle, "macro_label_text_style");
    EXPECT_EQ(LookOfEvent(editor_.Rows()[1].event).nameId, "mouse_move_to_down_text");
    const MacroRowLook back = LookOfEvent(editor_.Rows()[2].event);
    EXPECT_EQ(back.nameId, "mouse_key_back");
    EXPECT_EQ(back.nameStyle, "macro_label_mouse_style");
    EXPECT_EQ(back.actionStyle, "macro_label_up_style");
    const MacroRowLook ctrl = LookOfEvent(*KeyEvent(kLeftCtrl, false, true));
    EXPECT_EQ(ctrl.nameId, "keyboard_key_LCtrl");
    EXPECT_EQ(ctrl.nameStyle, "macro_label_keyboard_style");
    EXPECT_EQ(ctrl.actionStyle, "macro_label_down_style");
    EXPECT_EQ(LookOfEvent(*KeyEvent(kA, false, false)).nameId, "keyboard_key_A");
}

TEST_F(MacroEditorTest, FiftyEightRowsAreTheMostASaveTakes) {
    Fill(57);
    EXPECT_TRUE(editor_.InsertMouseButton(MacroMouseButton::kLeft, true));
    EXPECT_FALSE(editor_.InsertMouseButton(MacroMouseButton::kLeft, false));
    EXPECT_FALSE(editor_.InsertClick(MacroMouseButton::kLeft));
    EXPECT_EQ(editor_.Save(), 0);
    EXPECT_EQ(SavedEvents().size(), 58u);

    // Recording at 58 rows drops the event and goes on recording.
    Record(MacroTiming::kNone);
    EXPECT_FALSE(Key(kA, true));
    EXPECT_TRUE(editor_.Recording());
    EXPECT_EQ(editor_.Rows().size(), 58u);
}

TEST_F(MacroEditorTest, AnEmptiedDelayFieldSavesAsZero) {
    Fill(2);
    editor_.SetDelayText(0, "");
    editor_.SetDelayText(1, " 007x");
    ASSERT_EQ(editor_.Save(), 0);
    EXPECT_EQ(editor_.Rows()[0].delay, "0");
    EXPECT_EQ(editor_.Rows()[1].delay, "7");
    EXPECT_EQ(SavedEvents()[0]["Delay"].asString(), "0");
    EXPECT_EQ(SavedEvents()[1]["Delay"].asString(), "7");
}

TEST_F(MacroEditorTest, MeasuredTimingGivesThePauseToThePreviousRow) {
    Record(MacroTiming::kMeasured);
    // A held key: one down and one up, the repeats dropped.
    EXPECT_TRUE(Key(kA, true, 10));
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(Key(kA, true, 33));
    EXPECT_TRUE(Key(kA, false, 10));
    EXPECT_TRUE(Key(kB, true, 300));
    EXPECT_TRUE(Key(kB, false, 90000));  // capped at 65535
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10:down:4:1000", "10:up:4:300", "10:down:5:65535",
                                                "10:up:5:0"}));
    EXPECT_EQ(editor_.SelectedRow(), 3);
    // The first row carries the integer 0 until the next event gives it its pause.
    editor_.StopRecording();
    ASSERT_EQ(editor_.Save(), 0);
    EXPECT_EQ(SavedEvents()[0]["Delay"].asString(), "1000");
}

TEST_F(MacroEditorTest, ConstantAndNoTiming) {
    editor_.SetConstantDelayText("50");
    Record(MacroTiming::kConstant);
    EXPECT_TRUE(Key(kA, true, 5));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10:down:4:0"}));
    EXPECT_TRUE(Key(kA, false, 5));
    EXPECT_TRUE(editor_.RecordMouseButton(MacroMouseButton::kMiddle, true, now_ += 7));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10:down:4:50", "10:up:4:50", "1:down:4:50"}));

    editor_.StopRecording();
    Record(MacroTiming::kNone);
    EXPECT_TRUE(Key(kB, true, 400));
    EXPECT_EQ(Rows()[2], "1:down:4:0");
    EXPECT_EQ(Rows()[3], "10:down:5:0");
}

TEST_F(MacroEditorTest, LockKeysAndUnknownKeysAreNotRecorded) {
    Record(MacroTiming::kNone);
    EXPECT_FALSE(Key(kCapsLock, true));
    EXPECT_FALSE(Key(kCapsLock, false));
    EXPECT_FALSE(Key(kScrollLock, true));
    EXPECT_FALSE(Key(kNumLock, true, 0, true));
    EXPECT_FALSE(Key(kA, true, 0, true));  // no such key (E0 1E) in the capture table
    EXPECT_TRUE(Key(kLeftCtrl, true));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"9:down:1:0"}));
}

TEST_F(MacroEditorTest, BeforeAfterAndSingleEditingUseTheSelection) {
    Record(MacroTiming::kNone, MacroRecordMode::kAfter);
    EXPECT_FALSE(Key(kA, true));  // no selected row: nothing added
    EXPECT_FALSE(Key(kA, false));
    EXPECT_TRUE(editor_.Rows().empty());
    editor_.StopRecording();

    Fill(2);  // left down (0), left up (1)
    editor_.SetConstantDelayText("50");
    editor_.SelectRow(0);
    Record(MacroTiming::kConstant, MacroRecordMode::kAfter);
    EXPECT_TRUE(Key(kA, true));
    EXPECT_EQ(editor_.SelectedRow(), 1);
    EXPECT_TRUE(Key(kA, false));
    EXPECT_EQ(editor_.SelectedRow(), 2);
    editor_.StopRecording();
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"1:down:1:50", "10:down:4:50", "10:up:4:50", "1:up:1:50"}));

    // Before the selected row: the selection stays with that row.
    editor_.SelectRow(3);
    Record(MacroTiming::kNone, MacroRecordMode::kBefore);
    EXPECT_TRUE(Key(kB, true));
    EXPECT_EQ(editor_.SelectedRow(), 4);
    EXPECT_EQ(Rows()[3], "10:down:5:0");
    EXPECT_EQ(Rows()[2], "10:up:4:0");  // the row above got the (ignored) pause
    editor_.StopRecording();

    // Single editing replaces the selected row's event and keeps its delay.
    editor_.SelectRow(0);
    editor_.SetDelayText(0, "123");
    Record(MacroTiming::kNone, MacroRecordMode::kSingle);
    EXPECT_TRUE(Key(kC, true));
    EXPECT_FALSE(Key(kC, true));  // a repeat
    EXPECT_EQ(Rows()[0], "10:down:6:123");
    EXPECT_EQ(editor_.Rows().size(), 5u);
}

}  // namespace
