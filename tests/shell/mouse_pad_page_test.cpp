// The mouse pad's page with the simulated pad, and the power panel of the
// pages in its states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

#include "devices/device_ids.h"
#include "devices/light_apply.h"
#include "devices/zentrel_mouse_pad_device.h"
#include "editors/led_overlay_control.h"
#include "editors/mp_device_power.h"
#include "profiles/json_file_util.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/led_dot.h"
#include "shell/led_select_overlay.h"
#include "shell/main_window.h"
#include "shell/mouse_pad_page.h"
#include "shell/skin.h"
#include "sim/sim_world.h"
#include "tests/shell/app_window_test.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Fixture for the mouse pad page. Start plugs the simulated devices and waits for the page's state
// to be valid. Pad, Page and Firmware look things up again on every call, so they always follow
// the window's current device. Firmware goes straight to the simulated pad's memory and skips the
// application.
class MousePadPageTest : public AppWindowTest {
  protected:
    // A failed ASSERT here only leaves this helper, so callers wrap Start in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. The 8000 gives the first device scan a
    // longer wait than the default.
    void Start(const char* list) {
        ASSERT_NO_FATAL_FAILURE(Plug(list));
        ASSERT_TRUE(WaitFor([&] { return Page() && Page()->State().valid; }, 8000));
    }
    CZentrelMousePadDevice* Pad() const {
        // Null when the current device is not the mouse pad, so tests that dereference this depend
        // on Start having plugged one.
        return dynamic_cast<CZentrelMousePadDevice*>(window_->Current());
    }
    MousePadPage* Page() const {
        return qobject_cast<MousePadPage*>(window_->PageOf(window_->Current()));
    }
    SimFirmware& Firmware() const { return world_->Device(SimKind::MousePad)->Firmware(); }
};

TEST_F(MousePadPageTest, ALightingEditReachesThePadsBlock) {
    ASSERT_NO_FATAL_FAILURE(Start("mousepad"));
    // The pad's picture has 15 LED dots, numbered 0 to 14; the overlay test below counts on the
    // same number.
    for (int i = 0; i < 15; ++i)
        EXPECT_NE(Page()->Led(i), nullptr) << i;
    LightInfo light;
    light.selectItem = 3;  // static
    light.light = 4;
    light.speed = 1;
    light.fx = 1;
    light.red = 10;
    light.green = 200;
    light.blue = 30;
    // done counts editDone signals, and sent keeps the second argument of the last one; for this
    // single edit it must be 1.
    int done = 0, sent = 0;
    QObject::connect(Page(), &SettingsPage::editDone, [&](int, int s) {
        ++done;
        sent = s;
    });
    Page()->PostLightEdit(light);
    ASSERT_TRUE(WaitFor([&] { return done > 0; }));
    EXPECT_EQ(sent, 1);
    // A copy of the simulated memory. Bytes 1 to 8 of the settings block are checked: the first
    // two match selectItem and light, and the last three match the red, green and blue values.
    const SimMemory m = Firmware().Memory();
    EXPECT_EQ((std::vector<uint8_t>(m.settings.begin() + 1, m.settings.begin() + 9)),
              (std::vector<uint8_t>{3, 4, 3, 1, 0, 10, 200, 30}));
    std::string path;
    CZentrelMousePadDevice* pad = Pad();
    // The profile is read through the hub for the pad, and RunAndWait blocks until the read has
    // finished, so path is filled before the next line.
    hub_->RunAndWait(pad, [&] { path = pad->Profile().GetProfilePath(); });
    // The edit reaches the profile file on disk as well as the firmware.
    EXPECT_EQ(CJsonFileUtil::ReadJsonFile(path)["Device"][0]["LightInfo"]["Green"].asInt(), 200);
    // The preview shows the colour on the pad's LEDs (the overlays leave them alone).
    const Rgb shown = DeviceColour(LedColour{10, 200, 30, BrightnessOf(4)});
    // The window is shown before the preview is polled. The expected colour is the device colour
    // of RGB 10, 200, 30 at brightness level 4.
    window_->show();
    EXPECT_TRUE(
        WaitFor([&] { return Page()->Led(5)->Colour() == QColor(shown.r, shown.g, shown.b); }));
}

// A click on a widget at a point of it.
void Press(QWidget* layer, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The press carries LeftButton as a held button and the release carries none, matching a real
    // click at one point.
    QMouseEvent press(QEvent::MouseButtonPress, at, layer->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, modifiers);
    QApplication::sendEvent(layer, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, layer->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QApplication::sendEvent(layer, &release);
}

// A rubber band as one press, a single move with LeftButton held, then the release at the end
// point.
void Drag(QWidget* layer, QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, layer->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(layer, &press);
    QMouseEvent move(QEvent::MouseMove, to, layer->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(layer, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, layer->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(layer, &release);
}

// LEDs picked on the picture (click, Ctrl+click, rubber band) get an overlay
// of their own: kept in the profile's per-LED list and drawn by the preview.
TEST_F(MousePadPageTest, LedsPickedOnThePictureGetTheirOwnOverlay) {
    // isVisible is only true when every ancestor is shown, so the window must be shown before the
    // ring layer's visibility checks mean anything.
    window_->show();
    ASSERT_NO_FATAL_FAILURE(Start("mousepad"));
    LedSelectOverlay* layer = Page()->LedSelection();
    CLedOverlayControlUI* panel = Page()->LedOverlayPanel();
    ASSERT_TRUE(layer && panel);
    ASSERT_TRUE(WaitFor([&] { return layer->Active(); }));
    // The clicks go to the picture as a user's would; the ring layer shows
    // only while something is selected.
    QWidget* picture = Page()->Led(0)->parentWidget();
    // Nothing is selected yet, so the ring layer stays hidden.
    EXPECT_FALSE(layer->isVisible());
    // A dot's centre, mapped into the picture's coordinates, because the clicks are sent to the
    // picture and not to the dots.
    auto centre = [&](int led) {
        CLedDotUI* dot = Page()->Led(led);
        return dot->mapTo(picture, dot->rect().center());
    };
    using Leds = std::vector<size_t>;
    // A plain click replaces the selection, and Ctrl+click toggles one LED: {2}, then {2, 5}, then
    // {5}, and a plain click on 7 gives {7}.
    Press(picture, centre(2));
    EXPECT_EQ(layer->Selection(), (Leds{2}));
    EXPECT_TRUE(layer->isVisible());
    Press(picture, centre(5), Qt::ControlModifier);
    EXPECT_EQ(layer->Selection(), (Leds{2, 5}));
    Press(picture, centre(2), Qt::ControlModifier);
    EXPECT_EQ(layer->Selection(), (Leds{5}));
    Press(picture, centre(7));
    EXPECT_EQ(layer->Selection(), (Leds{7}));
    // A band over the whole picture takes every LED; the panel counts them.
    Drag(picture, QPoint(0, 0), QPoint(picture->width() - 1, picture->height() - 1));
    EXPECT_EQ(layer->Selection().size(), 15u);
    // The count label is the language text with 15 as its argument.
    EXPECT_EQ(panel->findChild<QLabel*>("led_overlay_count")->text(),
              AppLanguage().Text("led_overlay_selected").arg(15));

    // LED 3 off over a static red effect: it stays dark, the others are red.
    LightInfo light;
    light.selectItem = 3;  // static
    light.light = 4;
    light.red = 255;
    // Counts all edits in this test: the light edit makes done 1, and the overlay apply makes it
    // 2.
    int done = 0;
    QObject::connect(Page(), &SettingsPage::editDone, [&](int, int) { ++done; });
    Page()->PostLightEdit(light);
    ASSERT_TRUE(WaitFor([&] { return done == 1; }));
    Press(picture, centre(3));
    auto* mode = panel->findChild<QComboBox*>("led_overlay_mode");
    // The mode is chosen by its item data, so the order of entries in the combo does not matter.
    mode->setCurrentIndex(mode->findData(kOverlayOff));
    panel->findChild<QPushButton*>("led_overlay_apply")->click();
    ASSERT_TRUE(WaitFor([&] { return done == 2; }));
    std::vector<LightListItem> list;
    CZentrelMousePadDevice* pad = Pad();
    // The light list is indexed by LED, so entry 3 holds LED 3's overlay, and at least four
    // entries must exist.
    hub_->RunAndWait(pad, [&] { list = pad->Profile().GetLightList(); });
    ASSERT_GT(list.size(), 3u);
    EXPECT_EQ(list[3].mode, kOverlayOff);
    // LED 3 dark while LED 4 is still red shows that the overlay only covers the picked LED; a
    // failure prints LED 3's colour.
    EXPECT_TRUE(WaitFor([&] {
        return Page()->Led(3)->Colour() == QColor(0, 0, 0) && Page()->Led(4)->Colour().red() > 200;
    })) << Page()->Led(3)->Colour().name().toStdString();
    // Back to none: the effect shows through again.
    mode->setCurrentIndex(mode->findData(kOverlayNone));
    // No editDone count is checked here; the wait on LED 3 turning red again is what shows the
    // apply took effect.
    panel->findChild<QPushButton*>("led_overlay_apply")->click();
    EXPECT_TRUE(WaitFor([&] { return Page()->Led(3)->Colour().red() > 200; }));
}

TEST_F(MousePadPageTest, PowerPanelShowsWhileAPhoneLiesOnThePad) {
    ASSERT_NO_FATAL_FAILURE(Start("mousepad"));
    auto* panel = Page()->PowerPanel();
    ASSERT_NE(panel, nullptr);
    auto* inner = panel->findChild<QWidget*>("device_power_Layout");
    ASSERT_NE(inner, nullptr);
    auto* phone = panel->findChild<QLabel*>("device_phone_type");
    CZentrelMousePadDevice* pad = Pad();
    // The pad's status timer reads the phone on the pad.
    SimMemory m = Firmware().Memory();
    m.status[5] = 1;
    Firmware().SetMemory(m);
    hub_->RunEntryTimer(pad, kTimerPowerStatus);
    ASSERT_TRUE(WaitFor([&] { return !inner->isHidden(); }));
    // Phone type 1 shows the iPhone text, as the table in the States test also expects.
    EXPECT_EQ(phone->text(), AppLanguage().Text("Phone_type_iphone"));
    m.status[5] = 0;  // taken off
    Firmware().SetMemory(m);
    hub_->RunEntryTimer(pad, kTimerPowerStatus);
    EXPECT_TRUE(WaitFor([&] { return inner->isHidden(); }));
}

// The panel's states, record by record.
TEST(PowerPanel, States) {
    // Without the window fixture the language table is loaded here, so that the Text lookups below
    // resolve.
    Language& language = AppLanguage();
    language.LoadTable(SkinFolder() + "../DefaultData/Language.config");
    language.Apply(0, SkinFolder());
    auto text = [](const QString& id) { return AppLanguage().Text(id); };
    CMpDevicePowerUI mouse(DeviceKind::Mouse, SkinFolder(), text);
    auto* value = mouse.findChild<QLabel*>("device_power_value");
    auto* logo = mouse.findChild<QLabel*>("device_wuxian_logo");
    auto* bar = mouse.findChild<QProgressBar*>("device_Power_progress");
    ASSERT_TRUE(value && logo && bar);

    // A six-byte status record from a cable: byte 0 is shown as the percentage and the bar's
    // value, with no wireless logo.
    const uint8_t cable[] = {80, 0, 0, 0, 0, 0};
    mouse.ShowStatus(cable, sizeof cable);
    EXPECT_EQ(value->text(), "80%");
    EXPECT_EQ(bar->value(), 80);
    EXPECT_TRUE(logo->isHidden());
    EXPECT_EQ(mouse.StatusPicture(), "power/powered.svg");

    const uint8_t receiverCharging[] = {57, 1, 0, 1, 0, 0};
    mouse.ShowStatus(receiverCharging, sizeof receiverCharging);
    EXPECT_EQ(value->text(), "57%");
    EXPECT_FALSE(logo->isHidden());
    EXPECT_EQ(mouse.StatusPicture(), "power/powering.svg");

    // A four-byte record with state byte 3 still updates the percentage, but it leaves the last
    // picture in place.
    const uint8_t unknownState[] = {56, 3, 0, 1};
    mouse.ShowStatus(unknownState, sizeof unknownState);
    EXPECT_EQ(value->text(), "56%");
    EXPECT_EQ(mouse.StatusPicture(), "power/powering.svg");  // kept

    // A full charge shows the plain power picture, and this record hides the wireless logo again.
    const uint8_t charged[] = {100, 2, 0, 0, 0, 0};
    mouse.ShowStatus(charged, sizeof charged);
    EXPECT_EQ(mouse.StatusPicture(), "power/power.svg");
    EXPECT_TRUE(logo->isHidden());  // by cable again

    CMpDevicePowerUI pad(DeviceKind::MousePad, SkinFolder(), text);
    auto* phone = pad.findChild<QLabel*>("device_phone_type");
    // The pad kind has no battery, so its percentage label stays hidden.
    EXPECT_TRUE(pad.findChild<QLabel*>("device_power_value")->isHidden());  // no battery
    // Phone type 0 and the out-of-range 9 both fall back to the no-device text and picture.
    const struct {
        uint8_t type;
        const char* id;
        const char* picture;
    } phones[] = {{1, "Phone_type_iphone", "power/Phone_type_iphone.svg"},
                  {2, "Phone_type_samsung", "power/Phone_type_samsung.svg"},
                  {3, "Phone_type_other", "power/Phone_type_other.svg"},
                  {0, "Phone_type_no_device", "power/Phone_type_no_device.svg"},
                  {9, "Phone_type_no_device", "power/Phone_type_no_device.svg"}};
    for (const auto& p : phones) {
        // The phone type sits at byte 5, the same status byte the previous test sets in the
        // firmware.
        const uint8_t record[] = {0, 0, 0, 0, 0, p.type};
        pad.ShowStatus(record, sizeof record);
        EXPECT_EQ(phone->text(), AppLanguage().Text(p.id)) << int{p.type};
        EXPECT_EQ(pad.PhonePicture(), p.picture);
        // This check rules out the text comparison above passing only because both sides are
        // empty.
        EXPECT_FALSE(AppLanguage().Text(p.id).isEmpty());
    }
}

}  // namespace
