// The lighting panel on the device pages with the simulated devices, and the
// colour dialog's collection.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <cerrno>
#include <memory>

#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "editors/color_select_wnd.h"
#include "editors/custom_effect_control.h"
#include "editors/light_control.h"
#include "profiles/json_file_util.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/led_dot.h"
#include "shell/main_window.h"
#include "shell/settings_page.h"
#include "shell/skin.h"
#include "sim/sim_world.h"
#include "tests/shell/app_window_test.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Fixture for the lighting panel of the current device's page. Start plugs the simulated devices
// and waits for the panel. The edit helpers block until the page reports an edit. The readers
// compare the saved profile file with the settings bytes that reached the simulated firmware.
class LightPanelTest : public AppWindowTest {
  protected:
    void Start(const char* list) {
        ASSERT_NO_FATAL_FAILURE(Plug(list));
        int shown = 0;
        // Page() stays null until the window has a current device with a page, so the
        // lightPanelShown connection below can only be made after this wait.
        ASSERT_TRUE(WaitFor([&] { return Page() != nullptr; }, 8000));
        auto c = QObject::connect(Page(), &SettingsPage::lightPanelShown, [&] { ++shown; });
        // Besides the shown signal, the effect list must be filled, so the effect counts the tests
        // assert are those of the loaded device.
        ASSERT_TRUE(WaitFor([&] { return shown > 0 && Effects()->count() > 0; }, 8000));
        QObject::disconnect(c);
        ASSERT_NE(Page()->LightPanel(), nullptr);
        ASSERT_TRUE(Page()->LightPanel()->Bound());
    }
    // Null when there is no current page or when that page is not a SettingsPage.
    SettingsPage* Page() const {
        return qobject_cast<SettingsPage*>(window_->PageOf(window_->Current()));
    }
    template <class T>
    T* Control(const QString& name) const {
        // Searches the page's content by type and object name and gives null when nothing matches.
        return Page()->Content()->findChild<T*>(name);
    }
    QComboBox* Effects() const { return Control<QComboBox>("light_combo_modeSelect"); }
    // Picks an item as the user does (the list reports "activated").
    static void Pick(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, and activated is the signal a user's pick
        // raises, so it is emitted by hand to make the panel react.
        emit combo->activated(index);
    }
    // Runs `change` and waits for the edit it posts.
    template <class F>
    void EditAndWait(F change) {
        // The connection is made before change runs, so an editDone raised during change is still
        // counted. It is removed afterwards because the lambda refers to this call's local
        // counter.
        int done = 0;
        auto c = QObject::connect(Page(), &SettingsPage::editDone, [&](int, int) { ++done; });
        change();
        EXPECT_TRUE(WaitFor([&] { return done > 0; }));
        QObject::disconnect(c);
    }
    Json::Value ProfileLight() const {
        CZentrelUSBDevice* d = window_->Current();
        std::string path;
        // The device's profile text is fetched on the device's side through RunAndWait and then
        // used as the path of the JSON file read from disk. The checks therefore see what was
        // saved, not what the page holds.
        hub_->RunAndWait(d, [&] { path = d->GetProfileText(); });
        return CJsonFileUtil::ReadJsonFile(path)["Device"][0]["LightInfo"];
    }
    std::vector<uint8_t> Settings(SimKind kind) const {
        // The firmware's settings bytes show what was actually written to the simulated device's
        // memory.
        return world_->Device(kind)->Firmware().Memory().settings;
    }
    void Commit(const char* field, const QString& text) {
        auto* edit = Control<QLineEdit>(field);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        // Setting text from code does not emit editingFinished, so it is emitted to make the panel
        // take the value as it would on Return or loss of focus.
        emit edit->editingFinished();
    }
};

TEST_F(LightPanelTest, MouseEditsThroughTheNamedControls) {
    ASSERT_NO_FATAL_FAILURE(Start("mouse"));
    // The mouse has 11 effects. Picking index 1 stores SelectItem 1 in the profile and writes 1 to
    // settings byte 1.
    ASSERT_EQ(Effects()->count(), 11);
    EditAndWait([&] { Pick(Effects(), 1); });  // breathing
    EXPECT_EQ(ProfileLight()["SelectItem"].asInt(), 1);
    EXPECT_EQ(Settings(SimKind::Mouse)[1], 1);
    EXPECT_TRUE(Control<QWidget>("deng_color_layout")->isEnabled());
    EXPECT_TRUE(Control<QWidget>("deng_speed_layout")->isEnabled());
    EXPECT_FALSE(Control<QWidget>("deng_fx_layout")->isEnabled());

    EditAndWait([&] { Control<QSlider>("deng_light_slider")->setValue(2); });
    EXPECT_EQ(ProfileLight()["Light"].asInt(), 2);
    EXPECT_EQ(Settings(SimKind::Mouse)[2], 2);

    // 300 is beyond a byte, so it is clamped: the field shows 255, and both the profile's Green
    // and settings byte 7 hold 255. Editing one colour also turns MultiColor off.
    EditAndWait([&] { Commit("deng_edit_G", "300"); });
    EXPECT_EQ(Control<QLineEdit>("deng_edit_G")->text(), "255");
    EXPECT_EQ(ProfileLight()["Green"].asInt(), 255);
    EXPECT_EQ(ProfileLight()["MultiColor"].asInt(), 0);
    EXPECT_FALSE(Control<QAbstractButton>("deng_7color_check")->isChecked());
    EXPECT_EQ(Settings(SimKind::Mouse)[7], 255);
    // An empty field commits as 0 and the field is rewritten to show it.
    EditAndWait([&] { Commit("deng_edit_R", ""); });
    EXPECT_EQ(Control<QLineEdit>("deng_edit_R")->text(), "0");
    EXPECT_EQ(ProfileLight()["Red"].asInt(), 0);

    // Spectrum: no colour, brightness and speed stay.
    EditAndWait([&] { Pick(Effects(), 3); });
    EXPECT_FALSE(Control<QWidget>("deng_color_layout")->isEnabled());
    EXPECT_FALSE(Control<QWidget>("colorpallet_layout")->isEnabled());
    EXPECT_TRUE(Control<QWidget>("deng_light_layout")->isEnabled());
    EXPECT_EQ(Settings(SimKind::Mouse)[1], 3);
    // The keyboard's own containers never show on the mouse.
    EXPECT_TRUE(Control<QWidget>("lightcustom_layout")->isHidden());
    EXPECT_TRUE(Control<QWidget>("light_combo_AudiomodeSelectLayout")->isHidden());
}

TEST_F(LightPanelTest, KeyboardEffectsAndDirection) {
    ASSERT_NO_FATAL_FAILURE(Start("keyboard"));
    // The keyboard lists 31 effects. Effect 3 labels its direction box with the clockwise text,
    // and checking it stores Fx 1 and writes 1 to settings byte 4.
    ASSERT_EQ(Effects()->count(), 31);
    EditAndWait([&] { Pick(Effects(), 3); });
    EXPECT_EQ(ProfileLight()["SelectItem"].asInt(), 3);
    EXPECT_EQ(Control<QAbstractButton>("deng_FXL_check")->text(),
              AppLanguage().Text("light_set_clockwise_text"));
    EditAndWait([&] { Control<QAbstractButton>("deng_FXL_check")->click(); });
    EXPECT_EQ(ProfileLight()["Fx"].asInt(), 1);
    EXPECT_EQ(Settings(SimKind::Keyboard)[4], 1);
    // Effect 17 shows its own mode list in place of the speed controls. Mode 2 is stored as
    // ZZCCLedMode and written to settings byte 18.
    EditAndWait([&] { Pick(Effects(), 17); });
    EXPECT_FALSE(Control<QWidget>("light_combo_ZZCCmodeSelectLayout")->isHidden());
    EXPECT_TRUE(Control<QWidget>("deng_speed_layout")->isHidden());
    EditAndWait([&] { Pick(Control<QComboBox>("light_combo_ZZCCmodeSelect"), 2); });
    EXPECT_EQ(ProfileLight()["ZZCCLedMode"].asInt(), 2);
    EXPECT_EQ(Settings(SimKind::Keyboard)[18], 2);
}

// The effects the program ships are named in the chosen language; a user's
// effect keeps the name the user gave it, even one that a shipped effect has.
TEST_F(LightPanelTest, BuiltInEffectsAreNamedInTheChosenLanguage) {
    ASSERT_NO_FATAL_FAILURE(Start("mouse"));
    // -1 stands for no answer yet, since the results checked are 0 or above.
    int made = -1;
    auto c = QObject::connect(Page(), &SettingsPage::customEffectDone, [&](int r) { made = r; });
    Control<QLineEdit>("light_custom_name_edit")->setText("Wave");
    Control<QAbstractButton>("light_custom_new_btn")->click();
    ASSERT_TRUE(WaitFor([&] { return made >= 0; }));
    QObject::disconnect(c);
    // 11 shipped effects, a separator, then the user's effect.
    ASSERT_EQ(Effects()->count(), 13);
    EXPECT_EQ(Effects()->itemText(1), "Breathing");
    EXPECT_EQ(Effects()->itemText(5), "Four-Colour Breathing");

    const int chinese = AppLanguage().IndexOfId(2052);
    // The index must be above 0, because index 0 is the language selected again at the end.
    ASSERT_GT(chinese, 0);
    window_->SelectLanguage(chinese);
    EXPECT_EQ(Effects()->itemText(1), "呼吸");
    EXPECT_EQ(Effects()->itemData(1, Qt::ToolTipRole).toString(), "呼吸");
    EXPECT_EQ(Effects()->itemText(5), "四色呼吸");
    // Row 12 is the user's effect, which keeps the name Wave whatever the language.
    EXPECT_EQ(Effects()->itemText(12), "Wave");
    window_->SelectLanguage(0);
    // Back in language 0, shipped row 2 is named Wave too, the same name as the user's effect.
    EXPECT_EQ(Effects()->itemText(2), "Wave");
}

// A user's effect made, edited and played through the named controls.
TEST_F(LightPanelTest, AUsersEffectIsCreatedEditedAndPlayed) {
    ASSERT_NO_FATAL_FAILURE(Start("mouse"));
    ASSERT_NE(Page()->CustomEffectPanel(), nullptr);
    // Waits for customEffectDone and returns its errno-style result: 0 on success, EEXIST below
    // for a name already taken.
    auto waitCustom = [&](auto request) {
        int result = -1;
        auto c =
            QObject::connect(Page(), &SettingsPage::customEffectDone, [&](int r) { result = r; });
        request();
        EXPECT_TRUE(WaitFor([&] { return result >= 0; }));
        QObject::disconnect(c);
        return result;
    };
    Control<QLineEdit>("light_custom_name_edit")->setText("Lime");
    ASSERT_EQ(waitCustom([&] { Control<QAbstractButton>("light_custom_new_btn")->click(); }), 0);
    // After the built-in effects and a separator; chosen and played at once.
    ASSERT_EQ(Effects()->count(), 11 + 1 + 1);
    EXPECT_EQ(Effects()->currentIndex(), 12);
    EXPECT_EQ(Effects()->currentText(), "Lime");
    // The profile stores a user's effect as SelectItem 9, with CustomItem 0 for this first user
    // effect, while the list shows it at row 12.
    EXPECT_EQ(ProfileLight()["SelectItem"].asInt(), 9);
    EXPECT_EQ(ProfileLight()["CustomItem"].asInt(), 0);
    EXPECT_TRUE(Control<QLineEdit>("light_custom_name_edit")->text().isEmpty());

    // Its steps: the colour through the colour dialog, then a second step.
    ASSERT_FALSE(Control<QWidget>("light_custom_steps_layout")->isHidden());
    auto* steps = Control<QListWidget>("light_custom_step_list");
    ASSERT_EQ(steps->count(), 1);
    // The colour dialog runs modally inside the click below. This zero-delay timer fires within
    // the dialog's event loop, picks green and accepts, so the click returns.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<CColorSelectWnd*>(QApplication::activeModalWidget())) {
            dialog->PickColour(0xFF00FF00);
            dialog->accept();
        }
    });
    Control<QAbstractButton>("light_custom_step_colour")->click();
    Control<QAbstractButton>("light_custom_step_add")->click();
    ASSERT_EQ(steps->count(), 2);
    EXPECT_EQ(steps->currentRow(), 1);
    // The time goes to the current step, which the add moved to row 1. The step's text then shows
    // both its colour and its time.
    Control<QSpinBox>("light_custom_step_time")->setValue(500);
    EXPECT_TRUE(steps->item(1)->text().contains("#00FF00"));
    EXPECT_TRUE(steps->item(1)->text().contains("500 ms"));
    ASSERT_EQ(waitCustom([&] { Control<QAbstractButton>("light_custom_save_btn")->click(); }), 0);
    // After saving, nothing is left unsaved, so the button is disabled.
    EXPECT_FALSE(Control<QWidget>("light_custom_save_btn")->isEnabled());

    // Another effect, then the user's again: the picture shows its colour.
    EditAndWait([&] { Pick(Effects(), 3); });
    // Leaving the user's effect removes CustomItem from the profile.
    EXPECT_FALSE(ProfileLight().isMember("CustomItem"));
    EditAndWait([&] { Pick(Effects(), 12); });
    EXPECT_EQ(ProfileLight()["CustomItem"].asInt(), 0);
    auto* led = Control<CLedDotUI>("light_0");
    ASSERT_NE(led, nullptr);
    // The dot shows the colour sent to the device: 255 * 255 / 256 = 254.00, which becomes 254 on
    // the green channel.
    EXPECT_TRUE(WaitFor([&] { return led->Colour() == QColor(0, 254, 0); }, 8000))
        << led->Colour().name().toStdString();

    // A second effect may not take the first one's name: the message window says so.
    Control<QLineEdit>("light_custom_name_edit")->setText("Other");
    ASSERT_EQ(waitCustom([&] { Control<QAbstractButton>("light_custom_new_btn")->click(); }), 0);
    EXPECT_EQ(Effects()->currentText(), "Other");
    QString said;
    QTimer closer;
    // The message window opens modally inside the rename click. Polling every 20 ms finds it,
    // records its text and closes it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* message = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* text = message->findChild<QLabel*>("MessageText"))
                said = text->text();
            message->reject();
        }
    });
    closer.start(20);
    // The leading space does not make the name different from Lime, so the rename is refused with
    // EEXIST.
    Control<QLineEdit>("light_custom_name_edit")->setText(" Lime");
    EXPECT_EQ(waitCustom([&] { Control<QAbstractButton>("light_custom_rename_btn")->click(); }),
              EEXIST);
    EXPECT_EQ(said, AppLanguage().Text("message_text_5"));
    // The refused rename leaves the effect's name unchanged.
    EXPECT_EQ(Effects()->itemText(13), "Other");
}

TEST(ColourDialog, TheCollectionSurvivesARestart) {
    const TempDir folders = UseTemporaryUserFolders();
    const std::string path = ColourOptionsPath();
    const std::string defaults =
        SkinFolder().toStdString() + "../DefaultData/color_option_info.config";
    {
        // This scope destroys the first dialog before the second opens, so the second sees only
        // what the first saved to path.
        CColorSelectWnd dialog(nullptr, {}, path, defaults);
        EXPECT_EQ(dialog.LastSaveResult(), 0);  // the default copy became the user's file
        EXPECT_FALSE(dialog.Options().collection[2].Filled());
        // Choosing the empty slot 2 and then picking a colour fills the slot and saves it at once.
        dialog.ChooseSlot(2);
        dialog.PickColour(0xFF123456);
        EXPECT_EQ(dialog.LastSaveResult(), 0);
        dialog.ChoosePreset(7);
        EXPECT_EQ(dialog.GetColor(), 0xFF0080FFu);
        EXPECT_EQ(dialog.Options().collection[2].colour, 0xFF0080FFu);  // the chosen slot follows
        dialog.ChooseSlot(5);  // an empty slot only becomes the chosen one
        EXPECT_EQ(dialog.GetColor(), 0xFF0080FFu);
    }
    CColorSelectWnd again(nullptr, {}, path, defaults);
    EXPECT_TRUE(again.Options().collection[2].Filled());
    EXPECT_EQ(again.Options().collection[2].colour, 0xFF0080FFu);
    EXPECT_FALSE(again.Options().collection[5].Filled());
    // The preset choice is kept across the restart, but the slot choice is not.
    EXPECT_EQ(again.Options().presetIndex, 7);
    EXPECT_EQ(again.Options().collectionIndex, -1);  // no slot is chosen on opening
    again.ChooseSlot(2);
    EXPECT_EQ(again.GetColor(), 0xFF0080FFu);
    // The file stores the colour as eight hex digits with alpha first, so 0xFF0080FF is written as
    // FF0080FF.
    const Json::Value file = CJsonFileUtil::ReadJsonFile(path);
    EXPECT_EQ(file["coloroptioninfo"]["palletDialogcollectcoloroption"][2]["color"].asString(),
              "FF0080FF");
}

}  // namespace
