// The key editor on the mouse and keyboard pages with the simulated devices:
// each control's notification reaches the profile file and, after "save to
// device", the device's key table; what an assignment looks like in the
// controls; the macros-too-large path; and keys captured in the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "editors/key_set_control.h"
#include "hook/key_capture.h"
#include "hook/scan_code_map.h"
#include "profiles/json_file_util.h"
#include "profiles/macro_library.h"
#include "shell/device_hub.h"
#include "shell/key_editor_host.h"
#include "shell/keyboard_page.h"
#include "shell/language.h"
#include "shell/main_window.h"
#include "shell/mouse_page.h"
#include "shell/skin.h"
#include "sim/sim_world.h"
#include "tests/shell/shell_test_support.h"

namespace {

class KeyEditorTest : public testing::Test {
  protected:
    void SetUp() override {
        Language& language = AppLanguage();
        language.LoadTable(SkinFolder() + "../DefaultData/Language.config");
        language.Apply(0, SkinFolder());
        // Keys come from the window here, whatever this machine's keyboards allow.
        AppKeyCapture().SetInputFolder("/nonexistent");
        hub_ = std::make_unique<DeviceHub>();
        MainWindowOptions options;
        options.allowTray = false;
        window_ = std::make_unique<CMainWnd>(*hub_, options);
    }
    void TearDown() override {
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
    KeyEditorHost* Host() const {
        if (auto* m = qobject_cast<MousePage*>(Page()))
            return m->KeyEditor();
        return qobject_cast<KeyboardPage*>(Page())->KeyEditor();
    }
    CKeySetControlUI* Editor() const { return Host()->Editor(); }
    template <class T>
    T* Control(const QString& name) const {
        return Page()->Content()->findChild<T*>(name);
    }
    // What the page's notification pump raises for a control.
    void Notify(const char* type, const QString& name) {
        Page()->HandleNotify(Notification{type, name, Control<QWidget>(name)});
    }
    void Click(const QString& name) { Notify("click", name); }
    void Choose(const QString& combo, int index) {
        Control<QComboBox>(combo)->setCurrentIndex(index);
        Notify("itemselect", combo);
    }
    void ChooseFunction(FunctionType type) {
        auto* combo = Control<QComboBox>("keyset_function_combo");
        combo->setCurrentIndex(combo->findData(FunctionTypeUserData(type)));
        Notify("itemselect", "keyset_function_combo");
    }
    void Type(const QString& field, const QString& text) {
        Control<QLineEdit>(field)->setText(text);
        Notify("killfocus", field);
    }
    // Waits until every edit posted so far was stored.
    void Settle() {
        hub_->RunAndWait(window_->Current(), [] {});
    }
    Json::Value ProfileFile() const {
        CZentrelUSBDevice* d = window_->Current();
        std::string path;
        hub_->RunAndWait(d, [&] {
            if (auto* m = dynamic_cast<CZentrelMouseDevice*>(d))
                path = m->Profile().GetProfilePath();
            else
                path = static_cast<CZentrelKeyboardDevice*>(d)->Profile().GetProfilePath();
        });
        return CJsonFileUtil::ReadJsonFile(path)["Device"][0];
    }
    unsigned StoredAssignment(int key) const {
        return ProfileFile()["KeyList"][key]["Assignment"].asUInt();
    }
    SimMemory Memory(SimKind kind) const { return world_->Device(kind)->Firmware().Memory(); }
    // Presses "save to device" and waits for its result.
    int SaveToDevice(QString* message = nullptr) {
        int r = -99;
        auto c = QObject::connect(Host(), &KeyEditorHost::keyDataSent,
                                  [&](int result, const QString& text) {
                                      r = result;
                                      if (message)
                                          *message = text;
                                  });
        // A message window waits for the user: close it once it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(20);
        Click("key_butt_prosave");
        EXPECT_TRUE(WaitFor([&] { return r != -99; }));
        Pump(100);
        QObject::disconnect(c);
        return r;
    }

    std::unique_ptr<SimWorld> world_;
    std::unique_ptr<DeviceHub> hub_;
    std::unique_ptr<CMainWnd> window_;
};

// Each kind of control ends in the profile's record of the key and, once
// saved to the device, in the mouse's key table (button 3 sits at slot 3).
TEST_F(KeyEditorTest, MouseEditsReachTheProfileAndTheKeyTable) {
    ASSERT_NO_FATAL_FAILURE(StartMouse());
    auto* panel = Control<QWidget>("keyset_layout");
    ASSERT_TRUE(panel && Editor());
    EXPECT_TRUE(panel->isHidden());  // until a button is picked
    Click("key_3");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(Control<QAbstractButton>("key_butt_prosave")->isEnabled());

    struct Case {
        const char* what;
        std::function<void()> edit;
        unsigned packed;
    };
    const Case cases[] = {
        {"media list",
         [&] {
             ChooseFunction(FunctionType::Media);
             Choose("keyset_media_combo", 1);
         },
         0x30CD00},
        {"wheel down once",
         [&] {
             ChooseFunction(FunctionType::Wheel);
             Choose("keyset_mousewheel_combo", 1);
             Type("keyset_mousewheel_num_edit", "1");
             Type("keyset_mousewheel_delay_edit", "0");
             Type("keyset_mousewheel_speed_edit", "3");
         },
         0x1203FF},
        {"tilt right, delay 16 keeps its low nibble",
         [&] {
             ChooseFunction(FunctionType::Tilt);
             Choose("keyset_mouseswing_combo", 1);
             Type("keyset_mouseswing_num_edit", "1");
             Type("keyset_mouseswing_delay_edit", "16");
             Type("keyset_mouseswing_speed_edit", "2");
         },
         0x110281},
        {"fire interval 300 keeps its low byte",
         [&] {
             ChooseFunction(FunctionType::Fire);
             Type("keyset_mousefire_interval_edit", "300");
             Type("keyset_mousefire_num_edit", "2");
         },
         0x142C02},
        {"shortcut",
         [&] {
             ChooseFunction(FunctionType::Shortcut);
             Choose("keyset_combokey_combo", 4);
         },
         0x201006},
        {"keyboard key chosen first: cleared", [&] { ChooseFunction(FunctionType::KeyboardKey); },
         0x200000},
        {"modifier option", [&] { Notify("selectchanged", "key_ComBox_check_2"); }, 0x200200},
        {"gun",
         [&] {
             ChooseFunction(FunctionType::GunKey);
             Choose("keyset_gunkey_combo", 2);
         },
         0x720200},
        {"system",
         [&] {
             ChooseFunction(FunctionType::System);
             Choose("keyset_system_combo", 2);
         },
         0x400400},
    };
    for (const Case& c : cases) {
        c.edit();
        Settle();
        EXPECT_EQ(StoredAssignment(3), c.packed) << c.what;
        EXPECT_TRUE(Control<QAbstractButton>("key_butt_prosave")->isEnabled()) << c.what;
        ASSERT_EQ(SaveToDevice(), 0) << c.what;
        const std::vector<uint8_t> table = Memory(SimKind::Mouse).keyTable;
        EXPECT_EQ(table[9], c.packed >> 16) << c.what;
        EXPECT_EQ(table[10], (c.packed >> 8) & 0xFF) << c.what;
        EXPECT_EQ(table[11], c.packed & 0xFF) << c.what;
    }

    // Cancel shows the stored record and disables the buttons; default shows
    // the key's own function, which "apply" stores.
    Click("key_butt_keycancel");
    EXPECT_FALSE(Control<QAbstractButton>("key_butt_keysave")->isEnabled());
    Click("key_butt_keydefalut");
    EXPECT_EQ(Control<QComboBox>("keyset_function_combo")->currentData().toString(), "0");
    Click("key_butt_keysave");
    Settle();
    const unsigned factory = ProfileFile()["KeyList"][3]["DefaultAssignment"].asUInt();
    EXPECT_EQ(StoredAssignment(3), factory);
    // The button's hotspot names its function again.
    Pump(50);
    EXPECT_TRUE(Control<QWidget>("key_3")->toolTip().contains(": "));
}

// Macros that do not fit: the message with the encoder's number, and the
// edited button back on its default function, in the profile and the editor.
TEST_F(KeyEditorTest, MacrosThatDoNotFitRestoreTheEditedKey) {
    ASSERT_NO_FATAL_FAILURE(StartMouse());
    auto* mouse = static_cast<CZentrelMouseDevice*>(window_->Current());
    hub_->RunAndWait(mouse, [this, mouse] {
        CMacroLibrary library(mouse->ProfileFolder());
        ASSERT_FALSE(library.Create().empty());
        Json::Value event(Json::objectValue);
        event["Type"] = 1;
        event["Button"] = 1;
        event["Action"] = "up";
        event["Delay"] = "1";
        Json::Value events(Json::arrayValue);
        for (int e = 0; e < 65; ++e)  // one over the 64 a macro may hold
            events.append(event);
        Json::Value doc(Json::objectValue);
        doc["Events"] = events;
        ASSERT_EQ(CJsonFileUtil::WriteJsonFile(library.MacroFilePath(0), doc), 0);
        hub_->PublishSnapshot(mouse);
    });
    ASSERT_TRUE(WaitFor([&] { return Editor()->Model().MacroNames().size() == 1; }));
    Click("key_4");
    ChooseFunction(FunctionType::Macro);
    Choose("keyset_macro_combo", 0);
    Choose("keyset_macro_over_combo", 4);
    EXPECT_FALSE(Control<QWidget>("keyset_macro_cycle_layout")->isHidden());
    Type("keyset_macro_cycle_edit", "3");
    Settle();
    EXPECT_EQ(StoredAssignment(4), 0x710003u);

    QString message;
    EXPECT_EQ(SaveToDevice(&message), 65);
    QString expected = AppLanguage().Text("message_text_16");
    expected.replace("%d", "1");
    EXPECT_EQ(message, expected);
    EXPECT_EQ(StoredAssignment(4), ProfileFile()["KeyList"][4]["DefaultAssignment"].asUInt());
    EXPECT_EQ(Control<QComboBox>("keyset_function_combo")->currentData().toString(), "0");
}

// What an assignment looks like in the controls.
TEST_F(KeyEditorTest, AssignmentsShowInTheControls) {
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    auto* function = Control<QComboBox>("keyset_function_combo");
    ASSERT_TRUE(function);
    EXPECT_EQ(function->findData("4"), -1);  // no DPI and no gun on the keyboard
    EXPECT_EQ(function->findData("10"), -1);
    EXPECT_GE(function->findData("9"), 0);

    const KeyAssignment factory = KeyAssignment::FromPacked(0, 0x200004);  // A
    auto show = [&](unsigned packed) {
        Host()->OpenKey(0, KeyEntry{KeyAssignment::FromPacked(0, packed), factory}, "key");
    };
    show(0x200004);  // equal to the default: the default type
    EXPECT_EQ(function->currentData().toString(), "0");
    show(0x1200FF);  // one notch down
    EXPECT_EQ(Control<QLineEdit>("keyset_mousewheel_num_edit")->text(), "1");
    EXPECT_EQ(Control<QComboBox>("keyset_mousewheel_combo")->currentIndex(), 1);
    show(0x110581);  // tilt right once
    EXPECT_EQ(Control<QLineEdit>("keyset_mouseswing_num_edit")->text(), "1");
    EXPECT_EQ(Control<QComboBox>("keyset_mouseswing_combo")->currentIndex(), 1);
    EXPECT_EQ(Control<QLineEdit>("keyset_mouseswing_speed_edit")->text(), "5");
    show(0x200205);  // Shift + B
    EXPECT_EQ(function->currentData().toString(), "6");
    EXPECT_TRUE(Control<QAbstractButton>("key_ComBox_check_2")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("keyset_keyboard_text_edit")->text(),
              AppLanguage().Text("keyboard_key_B"));
    show(0x2000F0);  // no such key: the field is emptied, no option selected
    EXPECT_TRUE(Control<QLineEdit>("keyset_keyboard_text_edit")->text().isEmpty());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Control<QAbstractButton>(QString("key_ComBox_check_%1").arg(i))->isChecked());
    show(0xC00000);  // a category without a function type hides the panel
    EXPECT_TRUE(Control<QWidget>("keyset_layout")->isHidden());
}

// Keys pressed while the key field has focus, as the window system delivers
// them (native scan code = evdev code + 8): Right Ctrl and Right Alt give the
// left-side modifier options, keypad Enter and the arrows their HID usages.
TEST_F(KeyEditorTest, KeysCapturedInTheWindowAreAssigned) {
    ASSERT_NO_FATAL_FAILURE(StartKeyboard());
    window_->show();
    window_->activateWindow();
    auto* keyboard = static_cast<KeyboardPage*>(Page());
    int position = -1;
    for (size_t p = 0; p < kKeyboardPositionCount && position < 0; ++p)
        if (keyboard->KeyCap(p))
            position = static_cast<int>(p);
    ASSERT_GE(position, 0);
    keyboard->SelectFeatureTab(2);
    Click(QString("key_%1").arg(position));
    auto* field = Control<QLineEdit>("keyset_keyboard_text_edit");
    ChooseFunction(FunctionType::KeyboardKey);
    field->setFocus();
    ASSERT_TRUE(WaitFor([&] { return AppKeyCapture().Claimed(); }, 2000));
    EXPECT_NE(AppKeyCapture().ActiveSource(), KeyCaptureSource::kNone);

    auto press = [&](uint32_t evdev) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, evdev + 8, 0, 0);
        QApplication::sendEvent(field, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, evdev + 8, 0, 0);
        QApplication::sendEvent(field, &up);
        Settle();
    };
    struct Case {
        const char* key;
        std::vector<uint32_t> evdev;
        unsigned packed;
        int option;
    } cases[] = {
        {"Right Ctrl", {97}, 0x200100, 1}, {"Right Ctrl, keypad Enter", {97, 96}, 0x200158, 1},
        {"Right Alt", {100}, 0x200400, 3}, {"Right Alt, Up", {100, 103}, 0x200452, 3},
        {"None, Left", {}, 0x200050, 0},   {"Down", {108}, 0x200051, 0},
        {"Right", {106}, 0x20004F, 0},
    };
    for (const Case& c : cases) {
        if (c.evdev.empty()) {
            Notify("selectchanged", "key_ComBox_check_0");
            press(105);  // Left
        }
        for (uint32_t code : c.evdev)
            press(code);
        EXPECT_EQ(StoredAssignment(position), c.packed) << c.key;
        EXPECT_TRUE(
            Control<QAbstractButton>(QString("key_ComBox_check_%1").arg(c.option))->isChecked())
            << c.key;
    }
    // The key's cap is relabelled from the stored record.
    ASSERT_TRUE(WaitFor([&] {
        return keyboard->State().keys[static_cast<size_t>(position)].current.Packed() == 0x20004Fu;
    }));
    // Leaving the field ends the capture.
    Control<QWidget>("keyset_function_combo")->setFocus();
    EXPECT_TRUE(WaitFor([&] { return !AppKeyCapture().Claimed(); }, 2000));
}

// Every key of the capture table that is not a lock key can be produced
// from some evdev code, with the scan code and extended flag the table holds.
TEST(ScanCodeMap, EveryCapturableKeyHasAnEvdevCode) {
    const std::span<const CaptureRow> capture = CaptureTable();
    for (size_t r = 0; r < capture.size(); ++r) {
        bool found = false;
        for (uint16_t code = 1; code < 256 && !found; ++code) {
            const auto key = SetOneFromEvdev(code);
            found = key && key->scanCode == capture[r].scanCode &&
                    key->extended == (capture[r].extended != 0);
        }
        EXPECT_TRUE(found) << "capture row " << r;
    }
    EXPECT_EQ(SetOneFromNativeScanCode(97 + 8), (SetOneKey{0x1D, true}));
    EXPECT_EQ(SetOneFromNativeScanCode(29 + 8), (SetOneKey{0x1D, false}));
    EXPECT_EQ(SetOneFromEvdev(0x55), std::nullopt);
    EXPECT_EQ(SetOneFromNativeScanCode(3), std::nullopt);
}

}  // namespace
