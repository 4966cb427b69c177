// The macro editor on the mouse and keyboard pages with the simulated devices:
// recording from keys and clicks in the window through the editor's named
// controls (the stop click left out, the device list and profile bar disabled
// meanwhile), the macro reaching the device when recording stops, the list
// operations with their messages, and the delete with its two questions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "editors/key_set_control.h"
#include "editors/macro_control.h"
#include "hook/key_capture.h"
#include "profiles/json_file_util.h"
#include "profiles/macro_library.h"
#include "shell/device_hub.h"
#include "shell/device_profile_bar.h"
#include "shell/key_editor_host.h"
#include "shell/keyboard_page.h"
#include "shell/language.h"
#include "shell/macro_editor_host.h"
#include "shell/main_window.h"
#include "shell/mouse_page.h"
#include "shell/skin.h"
#include "sim/sim_world.h"
#include "tests/shell/shell_test_support.h"
#include "tests/temp_dir.h"

namespace {

// Linux key codes (the window's native scan code is this + 8).
constexpr int kEvA = 30, kEvB = 48, kEvCapsLock = 58;

class MacroEditorPageTest : public testing::Test {
  protected:
    void SetUp() override {
        // Each test starts with empty libraries (the data folder is the process's).
        if (const char* data = getenv("XDG_DATA_HOME"))
            std::filesystem::remove_all(std::string(data) + "/R730-VXT-1K Gaming Mouse");
        Language& language = AppLanguage();
        language.LoadTable(SkinFolder() + "../DefaultData/Language.config");
        language.Apply(0, SkinFolder());
        AppKeyCapture().SetInputFolder("/nonexistent");
        hub_ = std::make_unique<DeviceHub>();
        MainWindowOptions options;
        options.allowTray = false;
        window_ = std::make_unique<CMainWnd>(*hub_, options);
    }
    void TearDown() override {
        answers_.stop();
        hub_->Stop();
        window_.reset();
        hub_.reset();
        if (world_)
            world_->UnplugAll();
    }
    void Start(const char* list, const std::function<bool()>& ready) {
        std::vector<SimDeviceSpec> specs;
        std::string error;
        ASSERT_TRUE(ParseSimulateList(list, specs, error)) << error;
        world_ = std::make_unique<SimWorld>(std::move(specs));
        ASSERT_TRUE(world_->PlugAll());
        hub_->Start();
        ASSERT_TRUE(WaitFor(ready, 8000));
        // The macros go out with the key table: macro 0 is bound to a key first.
    }
    void StartMouse() {
        Start("mouse", [this] {
            auto* page = qobject_cast<MousePage*>(window_->PageOf(window_->Current()));
            return page && page->State().valid && !page->State().keys.empty();
        });
    }
    void StartKeyboard() {
        Start("keyboard", [this] {
            auto* page = qobject_cast<KeyboardPage*>(window_->PageOf(window_->Current()));
            return page && page->State().valid;
        });
    }
    DevicePage* Page() const { return window_->PageOf(window_->Current()); }
    MacroEditorHost* Host() const {
        if (auto* m = qobject_cast<MousePage*>(Page()))
            return m->MacroEditor();
        return qobject_cast<KeyboardPage*>(Page())->MacroEditor();
    }
    KeyEditorHost* Keys() const {
        if (auto* m = qobject_cast<MousePage*>(Page()))
            return m->KeyEditor();
        return qobject_cast<KeyboardPage*>(Page())->KeyEditor();
    }
    CMacroControlUI* Editor() const { return Host()->Editor(); }
    template <class T>
    T* Control(const QString& name) const {
        return Page()->Content()->findChild<T*>(name);
    }
    void Notify(const char* type, const QString& name) {
        Page()->HandleNotify(Notification{type, name, Control<QWidget>(name)});
    }
    void Click(const QString& name) { Notify("click", name); }
    void Settle() {
        hub_->RunAndWait(window_->Current(), [] {});
        Pump(50);
    }
    std::string Folder() const { return Editor()->Model().Folder(); }
    // The message windows that come are answered in turn with these buttons;
    // their texts are collected.
    void Answer(std::initializer_list<const char*> buttons) {
        for (const char* b : buttons)
            pending_.push_back(b);
        QObject::disconnect(answerHook_);
        answerHook_ = QObject::connect(&answers_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || pending_.empty())
                return;
            for (auto* label : modal->findChildren<QLabel*>())
                said_ += label->text() + "\n";
            if (auto* b = modal->findChild<QAbstractButton*>(pending_.front())) {
                pending_.pop_front();
                b->click();
            }
        });
        answers_.start(20);
    }
    // A key pressed or released in the window (the focus widget gets it).
    void Key(int evdev, bool down, bool repeat = false) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Editor();
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, 0, Qt::NoModifier,
                    static_cast<quint32>(evdev + 8), 0, 0, QString(), repeat);
        QApplication::sendEvent(target, &e);
    }
    // A click at the centre of a widget as the window system delivers it:
    // to the window, which passes it to the widget under the pointer.
    void ClickAt(QWidget* w, Qt::MouseButton button) {
        QWindow* handle = window_->windowHandle();
        const QPointF at = w->mapTo(window_.get(), w->rect().center());
        const QPointF global = w->mapToGlobal(w->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
        Pump(20);
    }
    // Binds key 3 (the mouse) to macro 0 through the key editor and saves it.
    void BindKeyToMacro0() {
        Click("key_3");
        auto* function = Control<QComboBox>("keyset_function_combo");
        function->setCurrentIndex(function->findData(FunctionTypeUserData(FunctionType::Macro)));
        Notify("itemselect", "keyset_function_combo");
        Control<QComboBox>("keyset_macro_combo")->setCurrentIndex(0);
        Notify("itemselect", "keyset_macro_combo");
        Click("key_butt_keysave");
        Settle();
    }

    std::unique_ptr<SimWorld> world_;
    std::unique_ptr<DeviceHub> hub_;
    std::unique_ptr<CMainWnd> window_;
    QTimer answers_;
    QMetaObject::Connection answerHook_;
    std::deque<const char*> pending_;
    QString said_;
};

// Recording on the mouse page: a held key gives one down and one up, the
// measured pause goes to the row before, Caps Lock is not recorded, clicks in
// the window are, the click on the stop button is not; stopping saves the
// macro and sends it with the key table.
TEST_F(MacroEditorPageTest, RecordingInTheWindowReachesTheMouse) {
    ASSERT_NO_FATAL_FAILURE(StartMouse());
    window_->show();
    ASSERT_TRUE(WaitFor([&] { return window_->windowHandle()->isExposed(); }));
    Click("macro_btn_name_add");
    ASSERT_EQ(Editor()->Model().Macros().size(), 1u);
    EXPECT_TRUE(Control<QWidget>("macro_action_layout")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return Keys()->Editor()->Model().MacroNames().size() == 1; }));
    BindKeyToMacro0();

    Page()->SelectFeatureTab(3);  // the macro tab
    uint64_t now = 5000;
    Editor()->SetClock([&] { return now; });
    auto* stop = Control<QAbstractButton>("macro_btn_stopredio");
    auto* start = Control<QAbstractButton>("macro_btn_starredio");
    EXPECT_TRUE(stop->isHidden());
    Click("macro_btn_starredio");
    ASSERT_TRUE(Editor()->Recording());
    EXPECT_TRUE(start->isHidden());
    EXPECT_FALSE(stop->isHidden());
    EXPECT_FALSE(window_->Root()->findChild<QWidget*>("device_select_layout")->isEnabled());
    EXPECT_FALSE(qobject_cast<MousePage*>(Page())->ProfileBar()->isEnabled());
    EXPECT_TRUE(Control<QAbstractButton>("key_butt_prosave")->isEnabled());
    EXPECT_FALSE(Control<QWidget>("macro_tab_macroaction_edit")->isEnabled());

    now += 20;
    Key(kEvA, true);
    for (int i = 0; i < 10; ++i) {
        now += 33;
        Key(kEvA, true, true);  // the window's auto-repeat
    }
    now += 10;
    Key(kEvA, false);
    now += 300;
    Key(kEvCapsLock, true);
    Key(kEvCapsLock, false);
    Key(kEvB, true);
    now += 40;
    Key(kEvB, false);
    now += 100;
    ClickAt(Control<QWidget>("macro_action_list"), Qt::RightButton);
    now += 100;
    ClickAt(stop, Qt::LeftButton);  // stops, and is not recorded
    ASSERT_FALSE(Editor()->Recording());
    EXPECT_TRUE(window_->Root()->findChild<QWidget*>("device_select_layout")->isEnabled());
    EXPECT_FALSE(Control<QAbstractButton>("key_butt_prosave")->isEnabled());

    const Json::Value events =
        CJsonFileUtil::ReadJsonFile(Editor()->Model().Library().MacroFilePath(0))["Events"];
    ASSERT_EQ(events.size(), 6u) << CJsonFileUtil::StyledText(events);
    const char* expected[6][4] = {{"10", "down", "4", "340"}, {"10", "up", "4", "300"},
                                  {"10", "down", "5", "40"},  {"10", "up", "5", "100"},
                                  {"1", "down", "2", "0"},    {"1", "up", "2", "0"}};
    for (Json::ArrayIndex i = 0; i < 6; ++i) {
        EXPECT_EQ(events[i]["Type"].asString(), expected[i][0]) << i;
        EXPECT_EQ(events[i]["Action"].asString(), expected[i][1]) << i;
        EXPECT_EQ(events[i]["Button"].asString(), expected[i][2]) << i;
        EXPECT_EQ(events[i]["Delay"].asString(), expected[i][3]) << i;
    }
    // The mouse got the macro with the key table.
    ASSERT_TRUE(WaitFor([&] {
        const SimDecodedBlock block = world_->Device(SimKind::Mouse)->Firmware().LastMacroBlock();
        return block.valid && block.records.size() == 1 && block.records[0].size() == 6;
    }));
    const SimDecodedBlock block = world_->Device(SimKind::Mouse)->Firmware().LastMacroBlock();
    EXPECT_EQ(block.records[0][0].delay, 340);
    EXPECT_EQ(block.records[0][4].code, 0x81);
    EXPECT_EQ(block.records[0][4].button, 0x02);

    // The mouse leaving while recording ends the recording: its page goes
    // out of sight, and the device list comes back.
    Click("macro_btn_starredio");
    CMacroControlUI* editor = Editor();  // the page stays, hidden
    ASSERT_TRUE(editor->Recording());
    Answer({"confirm_btn"});  // the key data may find the mouse gone
    world_->UnplugAll();
    ASSERT_TRUE(WaitFor([&] { return !editor->Recording(); }));
    EXPECT_TRUE(window_->Root()->findChild<QWidget*>("device_select_layout")->isEnabled());
}

// The list operations on the keyboard page, through the named controls and
// the action menu, with what they leave in the files.
TEST_F(MacroEditorPageTest, ListOperationsOnTheKeyboardPage) {
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    auto* names = Control<QListWidget>("macro_name_list");
    auto* actions = Control<QListWidget>("macro_action_list");
    ASSERT_TRUE(names && actions);
    EXPECT_FALSE(Control<QWidget>("macro_action_layout")->isEnabled());  // nothing selected
    EXPECT_FALSE(Control<QWidget>("macro_btn_name_sub")->isEnabled());
    Click("macro_btn_name_add");
    Click("macro_btn_name_add");
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->item(1)->text(), "macro_2");
    EXPECT_EQ(names->currentRow(), 1);

    // A taken name is refused with its message.
    QString shown;
    QObject::connect(Host(), &MacroEditorHost::messageShown, [&](const QString& t) { shown = t; });
    Answer({"confirm_btn"});
    Control<QLineEdit>("macro_edit_macroname")->setText("MACRO_1");
    Click("macro_btn_name_edit");
    EXPECT_EQ(shown, AppLanguage().Text("message_text_5"));
    EXPECT_EQ(names->item(1)->text(), "macro_2");

    // A move left of 20, then a left click from the menu after it.
    Control<QLineEdit>("mouse_x_left_edit")->setText("20");
    Click("macro_inset_moveleftkey_btn");
    ASSERT_EQ(actions->count(), 1);
    QWidget* row = actions->itemWidget(actions->item(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->objectName(), "macro_action");
    QStringList labels;
    for (auto* l : row->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{AppLanguage().Text("mouse_move_to_left_text"), "20"}));
    Editor()->ActionMenu()->findChild<QAction*>("left_click")->trigger();
    ASSERT_EQ(actions->count(), 3);
    EXPECT_EQ(actions->currentRow(), 2);
    Json::Value events =
        CJsonFileUtil::ReadJsonFile(Editor()->Model().Library().MacroFilePath(1))["Events"];
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["Button"].asInt(), 20);
    EXPECT_EQ(events[0]["Type"].asInt(), 4);
    EXPECT_EQ(events[2]["Action"].asString(), "up");

    // Recording after the selected row with no row selected adds nothing.
    actions->setCurrentRow(-1);
    Editor()->ActionMenu()->findChild<QAction*>("redio_later_ignore_time")->trigger();
    ASSERT_TRUE(Editor()->Recording());
    Key(kEvA, true);
    Key(kEvA, false);
    Click("macro_btn_stopredio");
    EXPECT_EQ(actions->count(), 3);

    // A delay field emptied and left saves 0 and shows it.
    auto* delay = actions->itemWidget(actions->item(1))->findChild<QLineEdit*>("macro_delay");
    ASSERT_TRUE(delay);
    delay->setText("");
    emit delay->editingFinished();
    EXPECT_EQ(delay->text(), "0");
    events = CJsonFileUtil::ReadJsonFile(Editor()->Model().Library().MacroFilePath(1))["Events"];
    EXPECT_EQ(events[1]["Delay"].asString(), "0");

    // Export, then import the file: a third macro named after it.
    TempDir out("r730-macro-export");
    const QString file = QString::fromStdString(out.Path()) + "/Fire.mac";
    Editor()->SetFileChooser([&](bool) { return file; });
    Click("macro_btn_export");
    ASSERT_TRUE(std::filesystem::exists(file.toStdString()));
    Click("macro_btn_import");
    ASSERT_EQ(names->count(), 3);
    EXPECT_EQ(names->item(2)->text(), "Fire");
    EXPECT_EQ(actions->count(), 3);
    ASSERT_TRUE(WaitFor([&] { return Keys()->Editor()->Model().MacroNames().size() == 3; }));
}

// Deleting asks "message_text_4", and "message_text_2" when a key of the
// current profile uses the macro; declining either changes nothing. Deleting
// gives that key its default function and selects the first macro.
TEST_F(MacroEditorPageTest, DeleteAsksItsQuestions) {
    ASSERT_NO_FATAL_FAILURE(StartMouse());
    Click("macro_btn_name_add");
    Click("macro_btn_name_add");
    ASSERT_TRUE(WaitFor([&] { return Keys()->Editor()->Model().MacroNames().size() == 2; }));
    BindKeyToMacro0();
    auto* mouse = qobject_cast<MousePage*>(Page());
    ASSERT_TRUE(WaitFor([&] { return mouse->State().keys[3].current.category == 0x70; }));
    auto* names = Control<QListWidget>("macro_name_list");
    names->setCurrentRow(0);
    int deleted = -1;
    QObject::connect(Host(), &MacroEditorHost::macroDeleted, [&](int r, int) { deleted = r; });

    Answer({"cancel_btn"});
    Click("macro_btn_name_sub");
    Answer({"confirm_btn", "cancel_btn"});
    Click("macro_btn_name_sub");
    Settle();
    EXPECT_EQ(deleted, -1);
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(said_.count(AppLanguage().Text("message_text_4")), 2);
    EXPECT_EQ(said_.count(AppLanguage().Text("message_text_2")), 1);

    Answer({"confirm_btn", "confirm_btn"});
    Click("macro_btn_name_sub");
    ASSERT_TRUE(WaitFor([&] { return deleted == 0; }));
    EXPECT_EQ(names->count(), 1);
    EXPECT_EQ(names->item(0)->text(), "macro_2");
    EXPECT_EQ(names->currentRow(), 0);
    ASSERT_TRUE(WaitFor([&] { return mouse->State().keys[3].current.category != 0x70; }));
    EXPECT_TRUE(
        mouse->State().keys[3].current.SameFunction(mouse->State().keys[3].defaultAssignment));

    // Deleting the only macro empties both lists and disables the tools.
    Answer({"confirm_btn"});
    deleted = -1;
    Click("macro_btn_name_sub");
    ASSERT_TRUE(WaitFor([&] { return deleted == 0; }));
    EXPECT_EQ(names->count(), 0);
    EXPECT_EQ(Control<QListWidget>("macro_action_list")->count(), 0);
    EXPECT_FALSE(Control<QWidget>("macro_action_layout")->isEnabled());
    EXPECT_FALSE(Control<QWidget>("macro_btn_export")->isEnabled());
}

}  // namespace
