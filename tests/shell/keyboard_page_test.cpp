// The keyboard's page with the simulated keyboard: what the user sees and
// what the page's controls do to the profile file and the keyboard's memory.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <functional>
#include <memory>

#include "devices/zentrel_keyboard_device.h"
#include "profiles/json_file_util.h"
#include "profiles/keyboard_profile_data.h"
#include "shell/device_hub.h"
#include "shell/key_cap.h"
#include "shell/keyboard_page.h"
#include "shell/keyboard_picture.h"
#include "shell/language.h"
#include "shell/main_window.h"
#include "shell/skin.h"
#include "sim/sim_world.h"
#include "tests/shell/app_window_test.h"
#include "tests/shell/shell_test_support.h"

namespace {

class KeyboardPageTest : public AppWindowTest {
  protected:
    // Plugs the keyboard of `list`, starts discovery and waits until its page shows it.
    void Start(const char* list) {
        ASSERT_NO_FATAL_FAILURE(Plug(list));
        ASSERT_TRUE(WaitFor([&] { return Page() && Page()->State().valid; }, 8000));
    }
    CZentrelKeyboardDevice* Keyboard() const {
        return dynamic_cast<CZentrelKeyboardDevice*>(window_->Current());
    }
    KeyboardPage* Page() const {
        return qobject_cast<KeyboardPage*>(window_->PageOf(window_->Current()));
    }
    template <class T>
    T* Control(const QString& name) const {
        return Page()->Content()->findChild<T*>(name);
    }
    template <class F>
    auto OnDevice(F read) const {
        decltype(read()) value{};
        hub_->RunAndWait(Keyboard(), [&] { value = read(); });
        return value;
    }
    Json::Value ProfileFile() const {
        CZentrelKeyboardDevice* k = Keyboard();
        const std::string path = OnDevice([k] { return k->Profile().GetProfilePath(); });
        return CJsonFileUtil::ReadJsonFile(path)["Device"][0];
    }
    SimMemory Memory() const { return world_->Device(SimKind::Keyboard)->Firmware().Memory(); }
    // Clicks a control and waits for the edit it starts.
    void ClickAndWait(QAbstractButton* button) {
        int done = 0;
        auto c = QObject::connect(Page(), &SettingsPage::editDone, [&](int, int) { ++done; });
        button->click();
        EXPECT_TRUE(WaitFor([&] { return done > 0; }));
        QObject::disconnect(c);
    }
};

TEST_F(KeyboardPageTest, TheSettingsControlsReachTheProfileAndTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(Start("keyboard"));
    auto* rate = Control<QAbstractButton>("polling_rate_option_2");
    auto* winlock = Control<QAbstractButton>("winlockflag_option");
    auto* slider = Control<QSlider>("repeat_rate_slider");
    auto* delay = Control<QAbstractButton>("repeat_delay_check_3");
    ASSERT_TRUE(rate && winlock && slider && delay);
    EXPECT_EQ(slider->value(), 31);  // the default profile's repeat rate

    ClickAndWait(rate);
    EXPECT_EQ(ProfileFile()["SystemStages"]["PollingRate"].asInt(), 2);
    EXPECT_EQ(Memory().settings[22], 2);
    ClickAndWait(winlock);
    EXPECT_EQ(ProfileFile()["SystemStages"]["WinFlag"].asInt(), 1);
    EXPECT_EQ(Memory().settings[21], 1);
    EXPECT_TRUE(winlock->isChecked());

    // The repeat settings stay in the profile: the keyboard's memory is not written.
    const std::vector<uint8_t> before = Memory().settings;
    ClickAndWait(delay);
    int done = 0;
    auto c = QObject::connect(Page(), &SettingsPage::editDone, [&](int, int) { ++done; });
    slider->setValue(12);
    ASSERT_TRUE(WaitFor([&] { return done > 0; }));
    QObject::disconnect(c);
    EXPECT_EQ(ProfileFile()["SystemStages"]["Repeat"].asInt(), 12);
    EXPECT_EQ(ProfileFile()["SystemStages"]["RepeatDelay"].asInt(), 3);
    EXPECT_EQ(Memory().settings, before);
    EXPECT_EQ(Control<QLabel>("repeat_rate_slider_value")->text(), "12");
    EXPECT_EQ(Control<QLabel>("device_tishi_info")->property("editResult").toString(), "ok");
}

TEST_F(KeyboardPageTest, KeyCapsShowTheirFunctionAndTheirLed) {
    ASSERT_NO_FATAL_FAILURE(Start("keyboard"));
    CKeyCapUI* a = Page()->KeyCap(64);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), "key_64");
    EXPECT_EQ(a->text(), "A");
    EXPECT_EQ(Page()->KeyCap(18), nullptr);  // no key there
    int caps = 0;
    for (size_t j = 0; j < kKeyboardPositionCount; ++j)
        caps += Page()->KeyCap(j) ? 1 : 0;
    EXPECT_EQ(caps, 122);

    // The lighting preview lights the keys through the position-to-LED map.
    EXPECT_TRUE(WaitFor([&] { return a->LedColour() != QColor(Qt::black); }))
        << a->LedColour().name().toStdString();

    a->click();
    EXPECT_EQ(Page()->PickedKey(), 64);
    EXPECT_TRUE(a->Picked());
    const QString info = Control<QLabel>("key_info")->text();
    EXPECT_TRUE(info.contains("64")) << info.toStdString();
    EXPECT_TRUE(info.contains(QString("LED %1").arg(Page()->State().keys[64].led)))
        << info.toStdString();

    // An assignment made elsewhere relabels the cap once the page is told.
    CZentrelKeyboardDevice* k = Keyboard();
    hub_->RunAndWait(k, [k] {
        k->StoreKeyAssignment(64, KeyAssignment::FromPacked(64, 0x200005));  // B
        k->ApplyToPage();
    });
    EXPECT_TRUE(WaitFor([&] { return a->text() == "B"; }));
}

// Every control the page shows can be reached with Tab and has a name a
// screen reader says.
TEST_F(KeyboardPageTest, EveryShownControlIsReachableAndNamed) {
    ASSERT_NO_FATAL_FAILURE(Start("keyboard"));
    window_->show();
    int controls = 0;
    for (QWidget* w : window_->Root()->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
        if (!control || !w->isVisible())
            continue;
        ++controls;
        EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << w->objectName().toStdString();
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    EXPECT_GT(controls, 15);
    EXPECT_NE(Page()->Picture()->focusPolicy() & Qt::TabFocus, 0);
}

// A change another program (r730ctl) makes in the profile while the window
// runs is taken by the page, and the next edit keeps it.
TEST_F(KeyboardPageTest, AChangeToTheProfileFileIsTaken) {
    ASSERT_NO_FATAL_FAILURE(Start("keyboard"));
    CZentrelKeyboardDevice* k = Keyboard();
    const std::string path = OnDevice([k] { return k->Profile().GetProfilePath(); });
    CKeyboardProfiledata other;
    other.SetProfilePath(path);
    other.LoadProfile(path);
    KeyboardSystem s = other.GetKeyboardSystem();
    s.repeat = 7;
    other.SetKeyboardSystem(s);
    ASSERT_EQ(other.Save(), 0);
    auto* slider = Control<QSlider>("repeat_rate_slider");
    ASSERT_TRUE(WaitFor([&] { return slider->value() == 7; }, 5000)) << slider->value();
    ClickAndWait(Control<QAbstractButton>("winlockflag_option"));
    EXPECT_EQ(ProfileFile()["SystemStages"]["Repeat"].asInt(), 7);
    EXPECT_EQ(ProfileFile()["SystemStages"]["WinFlag"].asInt(), 1);
}

// Unplugging the cable of a keyboard that is also on its receiver keeps its
// page, and the next change goes through the receiver.
TEST_F(KeyboardPageTest, ThePageFollowsTheKeyboardToItsReceiver) {
    ASSERT_NO_FATAL_FAILURE(Start("keyboard@both"));
    EXPECT_FALSE(Page()->State().throughReceiver);
    KeyboardPage* page = Page();
    world_->Device(SimKind::Keyboard)->UnplugCable();
    ASSERT_TRUE(WaitFor([&] { return page->State().throughReceiver; }, 8000));
    EXPECT_EQ(Page(), page);
    ClickAndWait(Control<QAbstractButton>("6flag_option"));
    EXPECT_EQ(Memory().settings[20], 1);
    EXPECT_EQ(ProfileFile()["SystemStages"]["Key6Flag"].asInt(), 1);
}

}  // namespace
