// The desktop application with simulated devices: what a user sees and what
// their changes do to the profile file and to the device's memory.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>

#include "devices/shoot_pattern.h"
#include "devices/zentrel_mouse_device.h"
#include "editors/recoil_plot.h"
#include "editors/shoot_control.h"
#include "profiles/file_io.h"
#include "profiles/mouse_profile_data.h"
#include "shell/desktop_pointer.h"
#include "shell/device_entry.h"
#include "shell/device_hub.h"
#include "shell/device_profile_bar.h"
#include "shell/keyboard_page.h"
#include "shell/language.h"
#include "shell/led_picture.h"
#include "shell/main_window.h"
#include "shell/mouse_page.h"
#include "shell/skin.h"
#include "sim/sim_blocks.h"
#include "sim/sim_world.h"
#include "tests/shell/shell_test_support.h"

namespace {

class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        Language& language = AppLanguage();
        language.LoadTable(SkinFolder() + "../DefaultData/Language.config");
        language.Apply(0, SkinFolder());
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

    // Plugs the simulated devices of `list`; `before` may change them first.
    void Plug(const char* list, const std::function<void(SimWorld&)>& before = {}) {
        std::vector<SimDeviceSpec> specs;
        std::string error;
        ASSERT_TRUE(ParseSimulateList(list, specs, error)) << error;
        world_ = std::make_unique<SimWorld>(std::move(specs));
        if (before)
            before(*world_);
        ASSERT_TRUE(world_->PlugAll());
    }
    // Plugs a simulated mouse, starts discovery and waits until its page shows it.
    void StartWithMouse(const std::function<void(SimWorld&)>& before = {}) {
        ASSERT_NO_FATAL_FAILURE(Plug("mouse", before));
        hub_->Start();
        ASSERT_TRUE(WaitFor([&] { return MouseShown(); }, 8000));
    }

    QWidget* Control(const QString& name) const {
        return window_->Root()->findChild<QWidget*>(name);
    }
    bool Visible(const QString& name) const {
        QWidget* w = Control(name);
        return w && w->isVisibleTo(window_->Root());
    }
    CZentrelMouseDevice* Mouse() const {
        return dynamic_cast<CZentrelMouseDevice*>(window_->Current());
    }
    // Reads device state as the program does: on the device thread.
    template <class F>
    auto OnDevice(F read) const {
        decltype(read()) value{};
        hub_->RunAndWait(Mouse(), [&] { value = read(); });
        return value;
    }
    MousePage* Page() const { return window_->MousePageOf(window_->Current()); }
    // The mouse was read and its page shows what it holds.
    bool MouseShown() const {
        CZentrelMouseDevice* mouse = Mouse();
        return mouse && Page() && Page()->State().valid && OnDevice([mouse] {
                   return mouse->CommandLink().Opened() && mouse->InfoBlock()[7] == 1;
               });
    }
    int ShownEntries() const {
        int n = 0;
        for (auto* e : window_->Root()->findChildren<CDeviceOptionUI*>())
            n += e->Shown() ? 1 : 0;
        return n;
    }

    std::unique_ptr<SimWorld> world_;
    std::unique_ptr<DeviceHub> hub_;
    std::unique_ptr<CMainWnd> window_;
};

TEST_F(MainWindowTest, StartsWithoutDeviceThenShowsThePluggedMouse) {
    hub_->Start();
    ASSERT_TRUE(WaitFor([&] { return window_->isVisible(); })) << "shown after the first pass";
    EXPECT_TRUE(Visible("No_device_Link"));
    EXPECT_EQ(ShownEntries(), 0);

    Plug("mouse");
    ASSERT_TRUE(WaitFor([&] { return MouseShown(); }, 8000));
    EXPECT_FALSE(Visible("No_device_Link"));
    EXPECT_EQ(ShownEntries(), 1);
    auto* pages = window_->Root()->findChild<QStackedWidget*>("device_page_layout");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget(), Page());

    // The page shows the mouse's own settings: its stage DPI values.
    CZentrelMouseDevice* mouse = Mouse();
    const int dpi = OnDevice([mouse] { return mouse->StageDpi(1); });
    WaitFor([&] { return Page()->State().stages[1].dpi == dpi; });
    auto* edit = Page()->Content()->findChild<QLineEdit*>("DPI_edit_1");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toInt(), dpi);
    EXPECT_GT(edit->text().toInt(), 0);
}

TEST_F(MainWindowTest, DpiEditReachesProfileFileAndMouse) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    auto* edit = Page()->Content()->findChild<QLineEdit*>("DPI_edit_2");
    ASSERT_NE(edit, nullptr);
    edit->setText("2000");
    emit edit->editingFinished();  // what leaving the field does
    int saved = -1, sent = -1;
    QObject::connect(Page(), &MousePage::editDone, [&](int s, int w) { saved = s, sent = w; });
    ASSERT_TRUE(WaitFor([&] { return sent != -1; }));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(sent, 1);

    CZentrelMouseDevice* mouse = Mouse();
    const DpiParams dpi = OnDevice([mouse] { return mouse->Dpi(); });
    const std::string path = OnDevice([mouse] { return mouse->Profile().GetProfilePath(); });
    const int level = LevelFromDpi(dpi, 2000);
    const SimMemory m = world_->Device(SimKind::Mouse)->Firmware().Memory();
    EXPECT_EQ(m.settings[14 + 9 * 2 + 2], level);
    CMouseProfiledata file;
    file.LoadProfile(path);
    ASSERT_GT(file.GetDPIStages().size(), 2u);
    EXPECT_EQ(LevelOfStageField(dpi.sensor, file.GetDPIStages()[2].x), level);
    auto* slider = Page()->Content()->findChild<QSlider*>("DPI_slider_2");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), level);
}

TEST_F(MainWindowTest, ReportRateOptionWritesTheMouse) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    auto* option = Page()->Content()->findChild<QAbstractButton*>("polling_rate_option_2");
    ASSERT_NE(option, nullptr);
    option->click();
    ASSERT_TRUE(WaitFor(
        [&] { return world_->Device(SimKind::Mouse)->Firmware().Memory().settings[11] == 2; }));
    CZentrelMouseDevice* mouse = Mouse();
    EXPECT_EQ(OnDevice([mouse] { return mouse->System().reportRate; }), 2);
}

TEST_F(MainWindowTest, CableAndReceiverKeepOnePage) {
    Plug("mouse@both");
    hub_->Start();
    ASSERT_TRUE(WaitFor([&] { return MouseShown(); }, 8000));
    CZentrelMouseDevice* mouse = Mouse();
    auto receiver = [&] { return OnDevice([mouse] { return mouse->ThroughReceiver(); }); };
    EXPECT_FALSE(receiver());
    const int pageCount =
        window_->Root()->findChild<QStackedWidget*>("device_page_layout")->count();

    world_->Device(SimKind::Mouse)->UnplugCable();
    ASSERT_TRUE(WaitFor([&] { return receiver(); }, 8000));
    ASSERT_TRUE(WaitFor([&] { return ShownEntries() == 1 && window_->Current() == mouse; }, 8000));

    ASSERT_TRUE(world_->Device(SimKind::Mouse)->PlugCable());
    ASSERT_TRUE(WaitFor([&] { return !receiver(); }, 8000));
    EXPECT_EQ(ShownEntries(), 1);
    EXPECT_EQ(window_->Current(), mouse);
    EXPECT_EQ(window_->Root()->findChild<QStackedWidget*>("device_page_layout")->count(),
              pageCount);
}

TEST_F(MainWindowTest, UnplugHidesTheEntryAndShowsTheNotice) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    world_->UnplugAll();
    ASSERT_TRUE(WaitFor([&] { return ShownEntries() == 0; }, 8000));
    EXPECT_EQ(window_->Current(), nullptr);
    EXPECT_TRUE(Visible("No_device_Link"));
}

TEST_F(MainWindowTest, LanguageSwitchTranslatesAndIsStored) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    auto* name = window_->Root()->findChild<QLabel*>("device_select_name");
    ASSERT_NE(name, nullptr);
    const QString english = name->text();
    ASSERT_GE(AppLanguage().Table().size(), 2);
    window_->SelectLanguage(1);
    EXPECT_NE(name->text(), english);
    EXPECT_EQ(name->text(), AppLanguage().Text("ms_device_name_text"));
    EXPECT_EQ(StoredLanguageId(), AppLanguage().Table()[1].id);
    // The same language again changes nothing.
    EXPECT_FALSE(AppLanguage().Apply(1, SkinFolder()));
    window_->SelectLanguage(0);
    EXPECT_EQ(name->text(), english);
}

// A new profile becomes the one the list selects, the bar shows and the mouse
// loads, so that the next edit goes into it; of quick picks only the last one
// is applied.
TEST_F(MainWindowTest, ProfileBarAddsAndAppliesOnlyTheLastQuickPick) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    CDeviceProfileUI* bar = Page()->ProfileBar();
    ASSERT_NE(bar, nullptr);
    auto* combo = bar->Content()->findChild<QComboBox*>("device_profile_combo");
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(WaitFor([&] { return combo->count() == 1; }));
    EXPECT_EQ(combo->itemText(0), "Profile1");

    std::vector<int> applied;
    QObject::connect(Page(), &MousePage::profileApplied,
                     [&](int keyData) { applied.push_back(keyData); });
    CZentrelMouseDevice* mouse = Mouse();
    auto profilePath = [&] {
        return OnDevice([mouse] { return mouse->Profile().GetProfilePath(); });
    };
    const std::string first = profilePath();
    auto* add = bar->findChild<QAbstractButton*>("device_add_btn");
    ASSERT_NE(add, nullptr);
    add->click();
    ASSERT_TRUE(WaitFor([&] { return applied.size() == 1; }));
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "profile2");
    EXPECT_EQ(combo->currentIndex(), 1);
    const std::string second = profilePath();
    EXPECT_NE(second, first);

    // The next edit goes into the new profile's file.
    auto* rate = Page()->Content()->findChild<QAbstractButton*>("polling_rate_option_1");
    ASSERT_NE(rate, nullptr);
    int sent = -1;
    QObject::connect(Page(), &MousePage::editDone, [&](int, int w) { sent = w; });
    rate->click();
    ASSERT_TRUE(WaitFor([&] { return sent != -1; }));
    CMouseProfiledata secondFile, firstFile;
    secondFile.LoadProfile(second);
    firstFile.LoadProfile(first);
    EXPECT_EQ(secondFile.GetMouseSystem().reportRate, 1);
    EXPECT_NE(firstFile.GetMouseSystem().reportRate, 1);

    applied.clear();
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    ASSERT_TRUE(WaitFor([&] { return !applied.empty(); }));
    Pump(600);
    EXPECT_EQ(applied, std::vector<int>{0});
    EXPECT_EQ(profilePath(), first);
    ASSERT_TRUE(WaitFor([&] { return bar->CurrentIndex() == 0; }));
    EXPECT_EQ(combo->currentIndex(), 0);
}

// A mouse that another host has taken over answers with a host flag the
// program does not own: the error notice appears, and "Reconnect" takes the
// mouse back and reads it.
TEST_F(MainWindowTest, DeviceErrorNoticeAndReconnect) {
    ASSERT_NO_FATAL_FAILURE(Plug("mouse", [](SimWorld& world) {
        SimFirmware& firmware = world.Device(SimKind::Mouse)->Firmware();
        SimMemory memory = firmware.Memory();
        memory.info[7] = 2;
        firmware.SetMemory(memory);
    }));
    SimFirmware& firmware = world_->Device(SimKind::Mouse)->Firmware();
    hub_->Start();
    ASSERT_TRUE(WaitFor([&] { return Visible("Error_device_Link"); }, 8000));
    EXPECT_EQ(firmware.Memory().info[7], 2);  // not taken over behind the user's back

    auto* reconnect = window_->Root()->findChild<QAbstractButton*>("errordevice_connect_btn");
    ASSERT_NE(reconnect, nullptr);
    reconnect->click();
    ASSERT_TRUE(WaitFor([&] { return MouseShown(); }, 8000));
    EXPECT_EQ(firmware.Memory().info[7], 1);
    EXPECT_FALSE(Visible("Error_device_Link"));
}

// The mouse page draws its own preview while the window shows it (one timer
// of the window instead of a lighting thread waking it), and stops when the
// window is minimised.
TEST_F(MainWindowTest, TheMousePageDrawsItsPreviewWhileItCanBeSeen) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    ASSERT_TRUE(WaitFor([&] { return window_->windowHandle()->isExposed(); }));
    ASSERT_TRUE(WaitFor([&] { return Mouse()->PageDrawsFrames(); }));
    const LedPicture* picture = Page()->Picture();
    const uint64_t first = picture->FramesShown();
    Pump(600);
    EXPECT_GE(picture->FramesShown(), first + 4);  // about 20 a second
    window_->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return !Mouse()->PageDrawsFrames(); }));
    Pump(50);
    const uint64_t minimised = picture->FramesShown();
    Pump(400);
    EXPECT_EQ(picture->FramesShown(), minimised);
}

// Without a tray to come back from, closing never hides the window.
TEST_F(MainWindowTest, CloseWithoutTrayMinimisesInsteadOfHiding) {
    hub_->Start();
    ASSERT_TRUE(WaitFor([&] { return window_->isVisible(); }));
    ASSERT_FALSE(window_->HasTray());
    window_->Root()->findChild<QAbstractButton*>("closebtn")->click();
    Pump(50);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->isMinimized());
}

// A mouse that stops answering while edits are written: the window keeps
// serving its events, and Exit ends the device work at once instead of
// waiting for every queued edit's transfers to time out.
TEST_F(MainWindowTest, AStalledMouseNeitherFreezesTheWindowNorDelaysExit) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    CZentrelMouseDevice* mouse = Mouse();
    DeviceQueue* queue = hub_->QueueOf(mouse);
    ASSERT_NE(queue, nullptr);
    SimFaults faults;
    faults.noReply = true;
    world_->Device(SimKind::Mouse)->SetCableFaults(faults);

    const uint64_t before = queue->Started();
    for (const char* name : {"polling_rate_option_1", "Silent_Altitude_option_1", "Ripple_option_1",
                             "Linear_Calibration_option_1"}) {
        auto* option = Page()->Content()->findChild<QAbstractButton*>(name);
        ASSERT_NE(option, nullptr) << name;
        option->click();
    }
    ASSERT_TRUE(WaitFor([&] { return queue->Started() > before; }));

    // Each transfer of the first edit waits a second for its reply; meanwhile
    // a 10 ms timer of the window keeps ticking.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    Pump(1200);
    tick.stop();
    EXPECT_LT(longestGap, 250) << "the UI thread waited for the mouse";
    EXPECT_GT(queue->Pending(), 0u) << "the later edits still wait behind the stalled one";

    QElapsedTimer exit;
    exit.start();
    window_->Exit();
    const qint64 took = exit.elapsed();
    std::printf("exit took %lld ms, longest UI gap %lld ms\n", static_cast<long long>(took),
                static_cast<long long>(longestGap));
    EXPECT_LT(took, 1200) << "Exit waited for the mouse";
    EXPECT_TRUE(hub_->Stop()) << "the cancelled transfer ended within the wait";
    EXPECT_FALSE(window_->isVisible());
}

// Holding an arrow key on a DPI slider commits every step; the mouse gets the
// last value and far fewer block writes than steps.
TEST_F(MainWindowTest, ABurstOfSliderStepsWritesTheLastValueWithFewBlocks) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse(
        [](SimWorld& world) { world.Device(SimKind::Mouse)->SetRealisticTiming(true); }));
    auto* slider = Page()->Content()->findChild<QSlider*>("DPI_slider_3");
    ASSERT_NE(slider, nullptr);
    int done = 0;
    QObject::connect(Page(), &MousePage::editDone, [&](int, int) { ++done; });
    SimFirmware& firmware = world_->Device(SimKind::Mouse)->Firmware();
    const int blocksBefore = firmware.Stats().transfersOpened;

    const int steps = 60;
    const int first = std::max(slider->minimum(), slider->value() - steps);
    for (int v = first; v < first + steps; ++v) {
        slider->setValue(v);
        QCoreApplication::processEvents();  // the key repeat: events between the steps
    }
    const int last = first + steps - 1;
    CZentrelMouseDevice* mouse = Mouse();
    ASSERT_TRUE(WaitFor([&] { return done > 0 && hub_->QueueOf(mouse)->Pending() == 0; }));
    ASSERT_TRUE(WaitFor([&] { return firmware.Memory().settings[14 + 9 * 3 + 2] == last % 256; }));
    hub_->RunAndWait(mouse, [] {});  // the last edit has ended

    const int blocks = firmware.Stats().transfersOpened - blocksBefore;
    std::printf("%d slider steps, %d block writes\n", steps, blocks);
    EXPECT_GE(blocks, 1);
    EXPECT_LT(blocks, steps / 4) << "each step was written to the mouse";
    const DpiParams dpi = OnDevice([mouse] { return mouse->Dpi(); });
    const std::string path = OnDevice([mouse] { return mouse->Profile().GetProfilePath(); });
    CMouseProfiledata file;
    file.LoadProfile(path);
    ASSERT_GT(file.GetDPIStages().size(), 3u);
    EXPECT_EQ(LevelOfStageField(dpi.sensor, file.GetDPIStages()[3].x), last);
    // The page shows the last value once the last edit's snapshot arrives.
    EXPECT_TRUE(WaitFor([&] { return Page()->State().stages[3].level == last; }))
        << "the page shows level " << Page()->State().stages[3].level;
}

// "Control lights" is a toggle: each press switches whether the program drives
// the devices' lights, and its text follows.
TEST_F(MainWindowTest, ControlLightsSwitchesTheDevicesAndItsText) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    auto* button = window_->Root()->findChild<QAbstractButton*>("control_light_status");
    ASSERT_NE(button, nullptr);
    CZentrelMouseDevice* mouse = Mouse();
    ASSERT_TRUE(window_->LightControl());

    button->click();
    EXPECT_FALSE(window_->LightControl());
    EXPECT_EQ(button->text(), AppLanguage().Text("control_light_off"));
    EXPECT_TRUE(WaitFor([&] { return !OnDevice([mouse] { return mouse->LightControl(); }); }));

    button->click();
    EXPECT_TRUE(window_->LightControl());
    EXPECT_EQ(button->text(), AppLanguage().Text("control_light_on"));
    EXPECT_TRUE(WaitFor([&] { return OnDevice([mouse] { return mouse->LightControl(); }); }));
}

// While a DPI slider is dragged, the field beside it shows the DPI of the
// position under the pointer, and the release writes that level.
TEST_F(MainWindowTest, DraggingADpiSliderShowsTheDpiUnderThePointer) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    auto* slider = Page()->Content()->findChild<QSlider*>("DPI_slider_4");
    auto* edit = Page()->Content()->findChild<QLineEdit*>("DPI_edit_4");
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(edit, nullptr);
    const DpiParams dpi = Page()->State().dpi;
    const int target =
        slider->value() > slider->minimum() + 10 ? slider->value() - 10 : slider->value() + 10;
    int sent = -1;
    QObject::connect(Page(), &MousePage::editDone, [&](int, int w) { sent = w; });
    slider->setSliderDown(true);
    for (int step = 1; step <= 10; ++step) {
        const int position = slider->value() + (target > slider->value() ? 1 : -1);
        slider->setSliderPosition(position);
        EXPECT_EQ(edit->text().toInt(), DpiFromLevel(dpi, position)) << "at position " << position;
    }
    EXPECT_EQ(sent, -1) << "nothing is written while dragging";
    slider->setSliderDown(false);
    ASSERT_TRUE(WaitFor([&] { return sent != -1; }));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(world_->Device(SimKind::Mouse)->Firmware().Memory().settings[14 + 9 * 4 + 2],
              target % 256);
}

// Leaving a DPI field without a change writes nothing; a wheel over a slider
// that does not have the focus leaves it alone.
TEST_F(MainWindowTest, OnlyRealChangesAreWritten) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    SimFirmware& firmware = world_->Device(SimKind::Mouse)->Firmware();
    int done = 0;
    QObject::connect(Page(), &MousePage::editDone, [&](int, int) { ++done; });
    const int blocks = firmware.Stats().transfersOpened;

    // Every field left as it was, whether its level reads back as itself or not.
    for (int i = 0; i < kSnapshotStages; ++i) {
        auto* edit = Page()->Content()->findChild<QLineEdit*>(QString("DPI_edit_%1").arg(i));
        ASSERT_NE(edit, nullptr);
        if (edit->isEnabled())
            emit edit->editingFinished();
    }
    Pump(300);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(firmware.Stats().transfersOpened, blocks);

    auto* slider = Page()->Content()->findChild<QSlider*>("DPI_slider_1");
    ASSERT_NE(slider, nullptr);
    const int before = slider->value();
    auto wheel = [&] {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &event);
    };
    wheel();
    Pump(300);
    EXPECT_EQ(slider->value(), before);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(firmware.Stats().transfersOpened, blocks);
}

// "OK" on the no-device notice closes the notice and leaves the window open;
// the notice comes back when the last device goes again.
TEST_F(MainWindowTest, OkOnTheNoDeviceNoticeClosesOnlyTheNotice) {
    hub_->Start();
    ASSERT_TRUE(WaitFor([&] { return window_->isVisible(); }));
    ASSERT_TRUE(Visible("No_device_Link"));
    auto* ok = window_->Root()->findChild<QAbstractButton*>("nodevice_ok_btn");
    ASSERT_NE(ok, nullptr);
    ok->click();
    Pump(50);
    EXPECT_FALSE(Visible("No_device_Link"));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->isMinimized());

    Plug("mouse");
    ASSERT_TRUE(WaitFor([&] { return MouseShown(); }, 8000));
    world_->UnplugAll();
    EXPECT_TRUE(WaitFor([&] { return Visible("No_device_Link"); }, 8000));
}

// A device is selected by a click anywhere on its entry (its name too) and by
// the keyboard, not only by its picture.
TEST_F(MainWindowTest, TheWholeEntrySelectsItsDevice) {
    Plug("mouse,keyboard");
    hub_->Start();
    ASSERT_TRUE(WaitFor([&] { return ShownEntries() == 2; }, 8000));
    CDeviceOptionUI* mouseEntry = nullptr;
    CDeviceOptionUI* keyboardEntry = nullptr;
    for (auto* e : window_->Root()->findChildren<CDeviceOptionUI*>())
        (dynamic_cast<CZentrelMouseDevice*>(e->Device()) ? mouseEntry : keyboardEntry) = e;
    ASSERT_NE(mouseEntry, nullptr);
    ASSERT_NE(keyboardEntry, nullptr);

    auto* name = keyboardEntry->findChild<QLabel*>("device_select_name");
    ASSERT_NE(name, nullptr);
    const QPointF at(name->width() / 2.0, name->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, name->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(name, &press);
    EXPECT_EQ(window_->Current(), keyboardEntry->Device());
    EXPECT_TRUE(keyboardEntry->Selected());

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(mouseEntry, &enter);
    EXPECT_EQ(window_->Current(), mouseEntry->Device());
    EXPECT_TRUE(mouseEntry->Selected());
    EXPECT_FALSE(keyboardEntry->Selected());
    EXPECT_EQ(mouseEntry->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // The synchronised-lighting check is offered.
    auto* sync = mouseEntry->findChild<QAbstractButton*>("synchro_device_select");
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->isVisibleTo(mouseEntry));
}

// A device's page is built when the device is first shown; what the device
// told before (its settings as read) is on the page at once.
TEST_F(MainWindowTest, APageIsBuiltWhenItsDeviceIsFirstShown) {
    Plug("mouse,keyboard");
    hub_->Start();
    ASSERT_TRUE(WaitFor([&] { return ShownEntries() == 2 && window_->Current(); }, 8000));
    CZentrelUSBDevice* first = window_->Current();
    CDeviceOptionUI* otherEntry = nullptr;
    for (auto* e : window_->Root()->findChildren<CDeviceOptionUI*>())
        if (e->Device() != first)
            otherEntry = e;
    ASSERT_NE(otherEntry, nullptr);
    CZentrelUSBDevice* other = otherEntry->Device();
    EXPECT_NE(window_->PageOf(first), nullptr);
    EXPECT_EQ(window_->PageOf(other), nullptr);

    bool otherRead = false;
    QObject::connect(hub_.get(), &DeviceHub::snapshotReady, window_.get(),
                     [&](CZentrelUSBDevice* d, const SnapshotPtr& snapshot) {
                         otherRead = otherRead || (d == other && snapshot && snapshot->valid);
                     });
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!otherRead)
                hub_->RequestSnapshot(other);
            return otherRead;
        },
        8000));
    EXPECT_EQ(window_->PageOf(other), nullptr);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(otherEntry, &enter);
    ASSERT_EQ(window_->Current(), other);
    ASSERT_NE(window_->PageOf(other), nullptr);
    if (MousePage* mouse = window_->MousePageOf(other))
        EXPECT_TRUE(mouse->State().valid);
    else
        EXPECT_TRUE(dynamic_cast<KeyboardPage&>(*window_->PageOf(other)).State().valid);
}

// The page keeps the stage rules: the active stage and the last stage that is
// on stay on, a stage that is off cannot become the active one and looks
// disabled.
TEST_F(MainWindowTest, StageRulesKeepAStageOnAndActive) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    auto control = [&](const QString& name) {
        auto* b = Page()->Content()->findChild<QAbstractButton*>(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    };
    const MouseSnapshot start = Page()->State();
    const int active = start.activeStage;
    int off = -1;
    for (int i = 0; i < kSnapshotStages; ++i)
        if (!start.stages[static_cast<size_t>(i)].enabled)
            off = i;
    ASSERT_GE(off, 0) << "the default profile has a stage that is off";
    int edits = 0;
    QObject::connect(Page(), &MousePage::editDone, [&](int, int) { ++edits; });

    QAbstractButton* activeCheck = control(QString("DPI_enable_check_%1").arg(active));
    EXPECT_FALSE(activeCheck->isEnabled());
    activeCheck->setChecked(false);  // as a keyboard or script would
    EXPECT_TRUE(activeCheck->isChecked());

    QAbstractButton* offSelect = control(QString("DPI_select_check_%1").arg(off));
    EXPECT_FALSE(offSelect->isEnabled());
    EXPECT_FALSE(
        Page()->Content()->findChild<QSlider*>(QString("DPI_slider_%1").arg(off))->isEnabled());
    offSelect->setChecked(true);
    EXPECT_FALSE(offSelect->isChecked());
    EXPECT_TRUE(control(QString("DPI_select_check_%1").arg(active))->isChecked());
    Pump(200);
    EXPECT_EQ(edits, 0);

    // Every other stage off: the active one is the last, and stays on.
    int expected = 0;
    for (int i = 0; i < kSnapshotStages; ++i) {
        if (i == active || !start.stages[static_cast<size_t>(i)].enabled)
            continue;
        control(QString("DPI_enable_check_%1").arg(i))->click();
        ++expected;
    }
    ASSERT_TRUE(WaitFor([&] { return edits == expected; }));
    const SimMemory memory = world_->Device(SimKind::Mouse)->Firmware().Memory();
    EXPECT_EQ(memory.settings[12], active);
    for (int i = 0; i < kSnapshotStages; ++i)
        EXPECT_EQ(memory.settings[14 + 9 * static_cast<size_t>(i)], i == active ? 1 : 0)
            << "stage " << i;

    // A stage switched on again can be made active.
    control(QString("DPI_enable_check_%1").arg(off))->click();
    EXPECT_TRUE(offSelect->isEnabled());
    offSelect->click();
    ASSERT_TRUE(WaitFor(
        [&] { return world_->Device(SimKind::Mouse)->Firmware().Memory().settings[12] == off; }));
}

// After an edit, the hint line says whether it reached the mouse, and why not.
TEST_F(MainWindowTest, TheHintLineSaysWhatAnEditGave) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    auto* hint = Page()->Content()->findChild<QLabel*>("device_tishi_info");
    ASSERT_NE(hint, nullptr);
    int sent = -2;
    QObject::connect(Page(), &MousePage::editDone, [&](int, int w) { sent = w; });
    Page()->Content()->findChild<QAbstractButton*>("polling_rate_option_2")->click();
    ASSERT_TRUE(WaitFor([&] { return sent != -2; }));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(hint->text(), AppLanguage().Text("edit_result_sent"));

    SimFaults faults;
    faults.noReply = true;
    world_->Device(SimKind::Mouse)->SetCableFaults(faults);
    sent = -2;
    Page()->Content()->findChild<QAbstractButton*>("polling_rate_option_1")->click();
    ASSERT_TRUE(WaitFor([&] { return sent != -2; }, 15000));
    EXPECT_NE(sent, 1);
    EXPECT_TRUE(hint->text().contains(AppLanguage().Text("edit_reason_no_reply")))
        << hint->text().toStdString();
}

// A DPI field takes digits only; a value the sensor cannot take is set to the
// nearest one it can, and the hint line says so; an emptied field keeps the
// stage's value.
TEST_F(MainWindowTest, TheDpiFieldSaysWhatTheSensorTakes) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    auto* edit = Page()->Content()->findChild<QLineEdit*>("DPI_edit_2");
    auto* hint = Page()->Content()->findChild<QLabel*>("device_tishi_info");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(hint, nullptr);
    QString letters = "abc";
    int at = 0;
    ASSERT_NE(edit->validator(), nullptr);
    EXPECT_EQ(edit->validator()->validate(letters, at), QValidator::Invalid);
    const DpiParams dpi = Page()->State().dpi;
    const LevelRange levels = Page()->State().levels;
    const int lowest = std::min(DpiFromLevel(dpi, levels.min), DpiFromLevel(dpi, levels.max));
    EXPECT_FALSE(edit->toolTip().isEmpty());

    int edits = 0;
    QObject::connect(Page(), &MousePage::editDone, [&](int, int) { ++edits; });
    const QString before = edit->text();
    edit->setText("");
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), before);
    Pump(200);
    EXPECT_EQ(edits, 0);

    edit->setText("50");
    emit edit->editingFinished();
    EXPECT_EQ(edit->text().toInt(), lowest);
    EXPECT_EQ(hint->text(),
              AppLanguage()
                  .Text("dpi_clamped")
                  .arg(lowest)
                  .arg(lowest)
                  .arg(std::max(DpiFromLevel(dpi, levels.min), DpiFromLevel(dpi, levels.max))));
    ASSERT_TRUE(WaitFor([&] { return edits == 1; }));
    // The note stays in front of the edit's result.
    EXPECT_TRUE(hint->text().startsWith(AppLanguage().Text("dpi_clamped").arg(lowest).left(12)))
        << hint->text().toStdString();
    EXPECT_TRUE(hint->text().endsWith(AppLanguage().Text("edit_result_sent")))
        << hint->text().toStdString();

    edit->setText("1630");
    emit edit->editingFinished();
    const int taken = DpiFromLevel(dpi, LevelFromDpi(dpi, 1630));
    ASSERT_NE(taken, 1630) << "the sensor's step";
    EXPECT_EQ(edit->text().toInt(), taken);
    EXPECT_EQ(hint->text(), AppLanguage().Text("dpi_rounded").arg(taken));
}

// Answers the next message window with one of its buttons once it is shown;
// its texts go to *said when given.
void AnswerNextMessage(const char* button, QString* said = nullptr) {
    QTimer::singleShot(50, [button, said] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no question was asked";
        if (said)
            for (auto* label : modal->findChildren<QLabel*>())
                *said += label->text() + "\n";
        auto* b = modal->findChild<QAbstractButton*>(button);
        ASSERT_NE(b, nullptr);
        b->click();
    });
}

// Deleting a profile asks first; the deleted profile's file is kept aside
// until the program starts again, and the profile before it is loaded.
TEST_F(MainWindowTest, DeletingAProfileAsksAndKeepsItsFileAside) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    CDeviceProfileUI* bar = Page()->ProfileBar();
    auto* combo = bar->Content()->findChild<QComboBox*>("device_profile_combo");
    ASSERT_TRUE(WaitFor([&] { return combo->count() == 1; }));
    std::vector<int> applied;
    QObject::connect(Page(), &MousePage::profileApplied,
                     [&](int keyData) { applied.push_back(keyData); });
    CZentrelMouseDevice* mouse = Mouse();
    auto profilePath = [&] {
        return OnDevice([mouse] { return mouse->Profile().GetProfilePath(); });
    };
    const std::string first = profilePath();
    bar->findChild<QAbstractButton*>("device_add_btn")->click();
    ASSERT_TRUE(WaitFor([&] { return applied.size() == 1 && combo->count() == 2; }));
    const std::string second = profilePath();
    ASSERT_NE(second, first);

    auto* remove = bar->findChild<QAbstractButton*>("device_sub_btn");
    ASSERT_NE(remove, nullptr);
    AnswerNextMessage("cancel_btn");
    remove->click();
    Pump(300);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(second)));

    AnswerNextMessage("confirm_btn");
    remove->click();
    ASSERT_TRUE(WaitFor([&] { return combo->count() == 1 && applied.size() == 2; }));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(second)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(second + ".deleted")));
    EXPECT_EQ(profilePath(), first);
}

// Export suggests the profile's name and adds ".json"; an import of a file
// that is no profile says so.
TEST_F(MainWindowTest, ExportAndImportSayWhatTheyDo) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    CDeviceProfileUI* bar = Page()->ProfileBar();
    auto* combo = bar->Content()->findChild<QComboBox*>("device_profile_combo");
    ASSERT_TRUE(WaitFor([&] { return combo->count() == 1; }));
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.path();
    QString suggestion;
    bar->SetFileChooser([&](bool save, const QString& suggested) {
        if (save) {
            suggestion = suggested;
            return folder + "/exported";
        }
        return folder + "/notes.txt";
    });
    bar->findChild<QAbstractButton*>("device_export_btn")->click();
    EXPECT_EQ(suggestion, "Profile1.json");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(folder + "/exported.json"); }));

    QFile notes(folder + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a profile");
    notes.close();
    QString said;
    AnswerNextMessage("confirm_btn", &said);
    bar->findChild<QAbstractButton*>("device_import_btn")->click();
    ASSERT_TRUE(WaitFor([&] { return !said.isEmpty(); }));
    EXPECT_TRUE(
        said.contains(AppLanguage().Text("profile_import_refused").arg(folder + "/notes.txt")))
        << said.toStdString();
    Pump(100);
    EXPECT_EQ(combo->count(), 1);
}

// The pointer values show what the profile holds, and follow their sliders.
TEST_F(MainWindowTest, PointerValuesShowTheirRealValues) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    CZentrelMouseDevice* mouse = Mouse();
    const int saved = OnDevice([mouse] { return static_cast<int>(mouse->System().mouseSpeed); });
    auto* slider = Page()->Content()->findChild<QSlider*>("pointer_speed_slider");
    auto* label = Page()->Content()->findChild<QLabel*>("pointer_speed_slider_value");
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toInt(), std::clamp(saved, slider->minimum(), slider->maximum()));
    const int other = slider->value() == slider->maximum() ? slider->minimum() : slider->maximum();
    slider->setValue(other);
    EXPECT_EQ(label->text().toInt(), other);
    auto* hint = Page()->Content()->findChild<QLabel*>("device_tishi_info");
    EXPECT_TRUE(WaitFor([&] { return hint->text() == AppLanguage().Text("edit_result_kept"); }));
    // On the pointer page, the hint line says where these values live.
    auto* pointerPage =
        Page()->Content()->findChild<QAbstractButton*>("mouse_device_seting_option_2");
    ASSERT_NE(pointerPage, nullptr);
    pointerPage->click();
    const bool desktop = DesktopPointerSupport() == DesktopPointer::kApplied;
    const QString note =
        AppLanguage().Text(desktop ? "pointer_values_applied_note" : "pointer_values_note");
    EXPECT_TRUE(WaitFor([&] { return hint->text() == note; }, 8000));
    EXPECT_TRUE(WaitFor([&] {
        return OnDevice([mouse] { return static_cast<int>(mouse->System().mouseSpeed); }) == other;
    }));
    // The desktop's pointer took the speed too (the tests' GSettings keyfile).
    if (desktop) {
        EXPECT_DOUBLE_EQ(DesktopKeyfileValue("speed").toDouble(), DesktopPointerSpeed(other));
    }
}

// A mouse reached only through its receiver that does not answer: the notice
// says to switch it on or bring it closer, not to plug something in.
TEST_F(MainWindowTest, AReceiverWhoseMouseDoesNotAnswerSaysSo) {
    ASSERT_NO_FATAL_FAILURE(Plug("mouse@receiver", [](SimWorld& world) {
        world.Device(SimKind::Mouse)->SetRadioReachable(false);
    }));
    hub_->Start();
    auto* text = window_->Root()->findChild<QLabel*>("nodevice_text");
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(WaitFor(
        [&] { return text->text() == AppLanguage().Text("nodevice_receiver_text"); }, 8000));
    EXPECT_TRUE(Visible("No_device_Link"));
    EXPECT_EQ(ShownEntries(), 0);
    // Without the receiver there is something to plug in again.
    world_->UnplugAll();
    EXPECT_TRUE(WaitFor([&] { return text->text() == AppLanguage().Text("nodevice_text"); }, 8000));
}

// The shoot-data editor on its tab: shots chosen and edited, a direction
// toggled alone leaving the file as it was, each gun's path redrawn as its
// shots change, and the four patterns written to the mouse as the files say.
TEST_F(MainWindowTest, TheShootEditorEditsShotsDrawsTheirPathAndWritesTheMouse) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    CShootControlUI* editor = Page()->ShootEditor();
    ASSERT_TRUE(editor && editor->Bound());
    auto* tab = qobject_cast<QAbstractButton*>(Control("otherset_Op_tab"));
    ASSERT_TRUE(tab && tab->isVisibleTo(window_->Root()));
    tab->click();
    EXPECT_TRUE(Visible("bullet_edit_layout"));
    EXPECT_FALSE(Visible("mouse_device_picture"));  // the editor takes its room
    EXPECT_EQ(qobject_cast<QLabel*>(Control("device_tishi_info"))->text(),
              AppLanguage().Text("shoot_hint"));
    auto button = [&](const QString& name) {
        return qobject_cast<QAbstractButton*>(Control(name));
    };
    auto edit = [&](const QString& name) { return qobject_cast<QLineEdit*>(Control(name)); };
    auto* index = qobject_cast<QLabel*>(Control("bullet_select_index"));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->text(), "1");

    const struct {
        const char* pick;
        const char* step;
        const char* shown;
    } moves[] = {{"bullet_op_29", "bullet_selected_next", "30"},
                 {"bullet_op_0", "bullet_selected_prev", "1"},
                 {"bullet_op_4", "bullet_selected_next", "6"}};
    for (const auto& m : moves) {
        button(m.pick)->click();
        button(m.step)->click();
        EXPECT_EQ(index->text(), m.shown) << m.pick;
        EXPECT_TRUE(button(QString("bullet_op_%1").arg(QString(m.shown).toInt() - 1))->isChecked());
    }

    button("shoot_gun_op_1")->click();
    button("bullet_op_1")->click();  // shown as shot 2
    auto* pages = qobject_cast<QStackedWidget*>(Control("shoot_image_display_switch"));
    EXPECT_EQ(pages->currentIndex(), 1);
    const QString file = QString::fromStdString(editor->Model().PatternPath(1));
    auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    const std::vector<PathPoint> pathBefore = editor->Plot(1)->Path();

    QAbstractButton* xCheck = button("bullet_x_check");
    xCheck->setChecked(false);
    xCheck->click();  // left, alone
    EXPECT_EQ(xCheck->text(), AppLanguage().Text("mouse_move_to_left_text"));
    Pump(50);
    EXPECT_EQ(bytes(), before);

    QAbstractButton* yCheck = button("bullet_y_check");
    if (yCheck->isChecked())
        yCheck->click();  // down
    EXPECT_EQ(yCheck->text(), AppLanguage().Text("mouse_move_to_down_text"));
    edit("bullet_x_eidt")->setText("3");
    edit("bullet_y_eidt")->setText("7");
    edit("bullet_delay_eidt")->setText("90");
    emit edit("bullet_delay_eidt")->editingFinished();  // the field loses the focus
    const Shot written = editor->Model().ReadShot();
    EXPECT_EQ(written, (Shot{3, true, 7, false, 90}));
    EXPECT_NE(bytes(), before);
    EXPECT_EQ(editor->Plot(1)->Path(), RecoilPath(editor->Model().Events(1)));
    EXPECT_NE(editor->Plot(1)->Path(), pathBefore);
    EXPECT_EQ(editor->Plot(1)->CurrentShot(), 1);

    // A distance the event cannot hold is refused and the field shows the shot again.
    const QByteArray edited = bytes();
    edit("bullet_y_eidt")->setText("300");
    emit edit("bullet_y_eidt")->editingFinished();
    EXPECT_EQ(bytes(), edited);
    EXPECT_EQ(edit("bullet_y_eidt")->text(), "7");
    EXPECT_EQ(qobject_cast<QLabel*>(Control("device_tishi_info"))->text(),
              AppLanguage().Text("shoot_value_range"));

    int sent = 0;
    QObject::connect(Page(), &MousePage::shootDataSent, [&](int r) { sent = r == 1 ? 1 : -1; });
    button("shootdate_save_btn")->click();
    ASSERT_TRUE(WaitFor([&] { return sent != 0; }));
    EXPECT_EQ(sent, 1);
    const SimDecodedBlock block = world_->Device(SimKind::Mouse)->Firmware().LastShootBlock();
    ASSERT_TRUE(block.valid) << block.error;
    ASSERT_EQ(block.records.size(), 4u);
    EXPECT_EQ(block.records[1].size(), 180u);
    EXPECT_EQ(block.records[1][8], (SimEvent{5, 0x84, 3}));
    EXPECT_EQ(block.records[1][9], (SimEvent{90, 0x05, 7}));
    EXPECT_EQ(qobject_cast<QLabel*>(Control("device_tishi_info"))->text(),
              AppLanguage().Text("shoot_sent"));
    qobject_cast<QAbstractButton*>(Control("system_Op_tab"))->click();
    EXPECT_TRUE(Visible("mouse_device_picture"));
}

TEST_F(MainWindowTest, TheShootEditorRefusesAFileThatIsNoPattern) {
    ASSERT_NO_FATAL_FAILURE(StartWithMouse());
    CShootControlUI* editor = Page()->ShootEditor();
    ASSERT_TRUE(editor && editor->Bound());
    QTemporaryDir scratch;
    QFile broken(scratch.filePath("broken.shoot"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"Events\": [1, 2, 3]}");
    broken.close();
    editor->SetFileChooser([&](bool save) {
        return save ? scratch.filePath("out") : scratch.filePath("broken.shoot");
    });
    const std::string path = editor->Model().PatternPath(0);
    std::string before;
    ASSERT_EQ(ReadWholeFile(path, before), 0);
    QString said;
    AnswerNextMessage("confirm_btn", &said);
    editor->Content()->findChild<QAbstractButton*>("shootdate_import_btn")->click();
    ASSERT_TRUE(WaitFor([&] { return !said.isEmpty(); }));
    EXPECT_TRUE(
        said.contains(AppLanguage().Text("shoot_import_refused").arg("event 0: not an object")))
        << said.toStdString();
    std::string after;
    ASSERT_EQ(ReadWholeFile(path, after), 0);
    EXPECT_EQ(after, before);

    editor->Content()->findChild<QAbstractButton*>("shootdate_export_btn")->click();
    std::string exported;
    ASSERT_EQ(ReadWholeFile(scratch.filePath("out.shoot").toStdString(), exported), 0);
    EXPECT_EQ(exported, before);
}

}  // namespace
