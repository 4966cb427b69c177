// The headset's page with the simulated headset and its simulated chip: the
// sound editors' controls reach the headset's sound model and show its state.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <memory>

#include "editors/eq_curve.h"
#include "editors/magic_control.h"
#include "editors/voice6533_control.h"
#include "shell/device_hub.h"
#include "shell/headset_page.h"
#include "shell/language.h"
#include "shell/led_dot.h"
#include "shell/main_window.h"
#include "shell/skin.h"
#include "sim/sim_world.h"
#include "tests/shell/app_window_test.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Each test starts with the headset page current and its sound state started. SetUp waits up to 8
// seconds for that, so the chip's values have been read before any control is used.
class HeadsetPageTest : public AppWindowTest {
  protected:
    void SetUp() override {
        AppWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Plug("headset"));
        ASSERT_TRUE(WaitFor([&] { return Page() && Page()->State().sound.started; }, 8000));
    }
    HeadsetPage* Page() const {
        // Null while the current page is not a headset page, which the SetUp wait allows for.
        return qobject_cast<HeadsetPage*>(window_->PageOf(window_->Current()));
    }
    template <typename T>
    T* Control(const char* name) const {
        return FindControl<T>(Page()->Content(), name);
    }
    // Runs `act` and waits for the edit it posts to be shown.
    template <typename F>
    void Edit(F act) {
        int done = 0;
        // Connected before act so a synchronous editDone is counted, and disconnected afterwards
        // because the lambda holds a reference to the local counter.
        const auto c = QObject::connect(Page(), &SettingsPage::editDone, [&] { ++done; });
        act();
        ASSERT_TRUE(WaitFor([&] { return done > 0; }));
        QObject::disconnect(c);
        // Read after editDone, so the expected state already includes the edit.
        const HeadsetSoundState expected = LatestSound();
        ASSERT_TRUE(WaitFor([&] {
            return Page()->State().sound.system == expected.system &&
                   Page()->State().sound.bands == expected.bands;
        }));
    }
    HeadsetSoundState LatestSound() {
        HeadsetSoundState s;
        CZentrelHS6533Device* headset = &Page()->Headset();
        // The headset's sound state is read inside RunAndWait, on the hub's side, and copied into
        // s before returning.
        hub_->RunAndWait(headset, [&] { s = headset->Sound().State(); });
        return s;
    }
};

TEST_F(HeadsetPageTest, EqualiserControlsReachTheHeadsetAndShowItsState) {
    EXPECT_NE(Control<CLedDotUI>("light_12"), nullptr);
    CVoice6533ControlUI* voice = Page()->VoiceEditor();
    EXPECT_EQ(voice->GetMicLevel(), 50);  // read from the chip at start
    ASSERT_NO_FATAL_FAILURE(Edit([&] { Control<QAbstractButton>("6533_eq_option_4")->click(); }));
    EXPECT_EQ(voice->EqType(), 4);
    EXPECT_EQ(voice->GetBand(5), -7);
    EXPECT_EQ(voice->Curve()->Gains(), EqPresetBands(4));
    // Preset 4 is a built-in type, so the custom equaliser controls stay hidden.
    EXPECT_FALSE(Control<QWidget>("custom_eq_option_layout")->isVisibleTo(voice));

    // Moving a band turns the equaliser into the user equaliser.
    ASSERT_NO_FATAL_FAILURE(Edit([&] { Control<QSlider>("6533_eq_hz_slider_2")->setValue(6); }));
    // Setting band 2 to 6 makes the type 13, and the device's band 2 becomes 6.
    EXPECT_EQ(voice->EqType(), 13);
    EXPECT_EQ(LatestSound().bands[2], 6);
    EXPECT_TRUE(Control<QWidget>("custom_eq_option_layout")->isVisibleTo(voice));

    // Saved under a new name, it is the selected user equaliser.
    int saved = -2;
    QObject::connect(Page(), &HeadsetPage::customEqSaved, [&](int r) { saved = r; });
    voice->SetNewName("Bass");
    Control<QAbstractButton>("hs_EQ_btn_save")->click();
    ASSERT_TRUE(WaitFor([&] { return saved != -2; }));
    EXPECT_EQ(saved, 1);
    ASSERT_TRUE(WaitFor([&] { return voice->CustomCount() == 2; }));
    EXPECT_EQ(voice->CustomName(1), "Bass");
    EXPECT_EQ(voice->SelectedCustom(), 1);

    // The displayed type keeps 0 for a type without an option.
    voice->ShowEqType(14);
    EXPECT_EQ(voice->EqType(), 0);
    // Type 14 has no option button, so none of the thirteen options is left checked.
    for (int t = 1; t <= 13; ++t)
        EXPECT_FALSE(
            Control<QAbstractButton>(QString("6533_eq_option_%1").arg(t).toUtf8().constData())
                ->isChecked());
}

TEST_F(HeadsetPageTest, MicrophoneAndVoiceChanger) {
    ASSERT_NO_FATAL_FAILURE(Edit([&] { Control<QSlider>("6533_MicIn_slider")->setValue(30); }));
    EXPECT_EQ(LatestSound().system.micInValue, 30);
    // A mic-in value of 30 is shown as 0.60 dB.
    EXPECT_EQ(Control<QLabel>("6533_MicIn_db")->text(), "0.60 dB");
    // The click turns the mic-in option off: micInSelect becomes 0 and the button unchecked.
    ASSERT_NO_FATAL_FAILURE(Edit([&] { Control<QAbstractButton>("6533_MicIn_option")->click(); }));
    EXPECT_EQ(LatestSound().system.micInSelect, 0);
    EXPECT_FALSE(Control<QAbstractButton>("6533_MicIn_option")->isChecked());

    CMagicControlUI* magic = Page()->MagicEditor();
    // The voice options stay hidden until the changer is enabled; option 3 then sets both the
    // editor's voice and the device's magicType.
    EXPECT_FALSE(Control<QWidget>("magic_option_layout")->isVisibleTo(magic));
    ASSERT_NO_FATAL_FAILURE(
        Edit([&] { Control<QAbstractButton>("magic_enable_option")->click(); }));
    EXPECT_TRUE(magic->IsMagicOn());
    EXPECT_TRUE(Control<QWidget>("magic_option_layout")->isVisibleTo(magic));
    ASSERT_NO_FATAL_FAILURE(Edit([&] { Control<QAbstractButton>("magic_option_3")->click(); }));
    EXPECT_EQ(magic->Voice(), 3);
    EXPECT_EQ(LatestSound().system.magicType, 3);
}

}  // namespace
