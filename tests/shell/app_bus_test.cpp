// The application's D-Bus interface on a private session bus, with simulated
// devices: game events light the current device and the effect comes back,
// the diagnostics answer, the devices present, the update information for
// the settings window, r730ctl's commands carried out with the application's
// own mouse; and the device actions without the bus: same mode from the
// lighting panel, the firmware check of the mouse.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include <signal.h>

#include <functional>
#include <memory>

#include "devices/app_bus.h"
#include "devices/clock.h"
#include "devices/game_light.h"
#include "devices/light_apply.h"
#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "editors/light_control.h"
#include "shell/bus_backend.h"
#include "shell/dbus_service.h"
#include "shell/device_actions.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/main_window.h"
#include "shell/mouse_page.h"
#include "shell/skin.h"
#include "sim/sim_world.h"
#include "tests/cli/running_program.h"
#include "tests/private_bus.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Names in Qt's per-process connection registry; connecting again under a name already in use
// returns the existing connection, which is why TearDown disconnects both names.
constexpr char kBusConnection[] = "r730-app-bus-test";
constexpr char kClientConnection[] = "r730-app-bus-client";

// SetUp builds the program's chain of objects: hub, main window, device actions, bus backend and
// service, each taking the one before by reference. The private bus and the simulated devices
// exist only once a test asks for them through StartBus or Start.
class AppBusTest : public testing::Test {
  protected:
    void SetUp() override {
        // The language is applied before any window exists; the firmware test later compares a
        // dialog's text with Tr of a key from this table.
        Language& language = AppLanguage();
        language.LoadTable(SkinFolder() + "../DefaultData/Language.config");
        language.Apply(0, SkinFolder());
        hub_ = std::make_unique<DeviceHub>();
        MainWindowOptions options;
        options.allowTray = false;
        window_ = std::make_unique<CMainWnd>(*hub_, options);
        // The actions take their time from clock_, a manual clock, so the game light's return can
        // be stepped to the exact millisecond instead of waited for.
        actions_ = std::make_unique<DeviceActions>(*hub_, *window_, clock_);
        backend_ = std::make_unique<AppBusBackend>(*hub_, *actions_);
        service_ = std::make_unique<AppBusService>(*backend_);
        // The service is built from the backend and then handed back to it, so the two refer to
        // each other and neither can be complete at construction.
        backend_->SetService(service_.get());
    }
    void TearDown() override {
        // The hub is stopped first, so no device work calls into objects while they are being
        // destroyed; the rest goes roughly in reverse of SetUp.
        hub_->Stop();
        service_.reset();
        if (bus_) {
            // Dropping both names lets a later SetUp in the same test, as in the firmware test,
            // connect under them again to a fresh bus.
            QDBusConnection::disconnectFromBus(kClientConnection);
            QDBusConnection::disconnectFromBus(kBusConnection);
        }
        backend_.reset();
        actions_.reset();
        window_.reset();
        hub_.reset();
        // The simulated devices are unplugged only after every object that used them is gone, and
        // the bus daemon goes last.
        if (world_)
            world_->UnplugAll();
        bus_.reset();
    }

    // A private bus with the service on it; false (and the test skipped) without dbus-daemon.
    bool StartBus() {
        bus_ = std::make_unique<PrivateBus>();
        if (!bus_->Running())
            return false;
        const QString address = QString::fromStdString(bus_->Address());
        EXPECT_TRUE(service_->Register(QDBusConnection::connectToBus(address, kBusConnection)));
        // The client is a second connection, so the test's calls travel through the bus daemon
        // like calls from another process.
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, kClientConnection));
        // Both conditions must hold; when the bus runs but either one fails, START_BUS_OR_SKIP
        // fails the test instead of skipping it.
        return client_->isConnected() && service_->Registered();
    }
    // A call from another connection, answered while the event loop runs.
    QDBusMessage Call(const QString& method, const QVariantList& args = {}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(kAppBusName, kAppBusPath, kAppBusInterface, method);
        m.setArguments(args);
        // The 30000 ms timeout turns a call that is never answered into an error reply instead of
        // a hang.
        return client_->call(m, QDBus::BlockWithGui, 30000);
    }

    // Parses a list such as "mouse,keyboard", builds the simulated devices, plugs them, starts the
    // hub and waits up to 8000 ms for the mouse to be read. Its ASSERTs only leave Start, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Start(const char* list, const std::function<void(SimWorld&)>& before = {}) {
        std::vector<SimDeviceSpec> specs;
        std::string error;
        ASSERT_TRUE(ParseSimulateList(list, specs, error)) << error;
        world_ = std::make_unique<SimWorld>(std::move(specs));
        // before runs between creation and plugging, so it can set what a device reports when it
        // is first read, such as the firmware version.
        if (before)
            before(*world_);
        ASSERT_TRUE(world_->PlugAll());
        hub_->Start();
        ASSERT_TRUE(WaitFor([&] { return MouseRead(); }, 8000));
    }
    // Returns the first mouse among the actions' devices, or null while none is known yet.
    CZentrelMouseDevice* Mouse() const {
        for (CZentrelUSBDevice* d : actions_->Devices())
            if (auto* m = dynamic_cast<CZentrelMouseDevice*>(d))
                return m;
        return nullptr;
    }
    template <class F>
    auto OnDevice(CZentrelUSBDevice* device, F read) const {
        decltype(read()) value{};
        hub_->RunAndWait(device, [&] { value = read(); });
        return value;
    }
    bool MouseRead() const {
        CZentrelMouseDevice* mouse = Mouse();
        MousePage* page = mouse ? window_->MousePageOf(mouse) : nullptr;
        // Ready means that a page exists with a valid state, that the mouse is the window's
        // current device, and that byte 7 of its info block, read through the hub, is 1.
        return page && page->State().valid && window_->Current() == mouse &&
               OnDevice(mouse, [mouse] { return mouse->InfoBlock()[7] == 1; });
    }
    // Dereferences without a check; it is valid only after Start has plugged a mouse.
    SimulatedDevice& MouseSim() { return *world_->Device(SimKind::Mouse); }

    ManualClock clock_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<QDBusConnection> client_;
    std::unique_ptr<SimWorld> world_;
    std::unique_ptr<DeviceHub> hub_;
    std::unique_ptr<CMainWnd> window_;
    std::unique_ptr<DeviceActions> actions_;
    std::unique_ptr<AppBusBackend> backend_;
    std::unique_ptr<AppBusService> service_;
};

// Skips when no dbus-daemon gave a bus and fails otherwise; it must open a test, since both
// outcomes end the test body.
#define START_BUS_OR_SKIP()                                                  \
    do {                                                                     \
        if (!StartBus()) {                                                   \
            if (!bus_->Running())                                            \
                GTEST_SKIP() << "no private session bus: " << bus_->Why();   \
            FAIL() << "the service or the client is not on the private bus"; \
        }                                                                    \
    } while (0)

TEST_F(AppBusTest, TheInterfaceIsIntrospectable) {
    START_BUS_OR_SKIP();
    // The standard introspection call at the service's path reports what the exported object
    // declares.
    QDBusMessage m = QDBusMessage::createMethodCall(
        kAppBusName, kAppBusPath, "org.freedesktop.DBus.Introspectable", "Introspect");
    const QDBusReply<QString> xml = client_->call(m, QDBus::BlockWithGui, 10000);
    ASSERT_TRUE(xml.isValid()) << xml.error().message().toStdString();
    // The interface, each method, the DevicesChanged signal, and the row signatures of
    // Diagnostics, Devices and SetUpdateInformation must all appear.
    for (const char* part :
         {"<interface name=\"org.r730cfg.Control\">", "<method name=\"GameEvent\">",
          "<method name=\"Diagnostics\">", "type=\"a(uuu)\"", "<method name=\"Devices\">",
          "type=\"a(ssuui)\"", "<method name=\"SetUpdateInformation\">", "type=\"a(sss)\"",
          "<method name=\"SetAudioLevels\">", "<method name=\"SetAudioColour\">",
          "<method name=\"RunCommand\">", "<signal name=\"DevicesChanged\">"})
        EXPECT_TRUE(xml.value().contains(part)) << part;
    // The settings window's signal is the program's own.
    EXPECT_FALSE(xml.value().contains("updateInformation"));
}

// The events' example over the bus: bytes 5, 4, 3, 2 reach the mouse; five
// seconds later (the test's clock) the previous effect is back.
TEST_F(AppBusTest, AGameEventLightsTheCurrentMouseAndTheEffectComesBack) {
    START_BUS_OR_SKIP();
    ASSERT_NO_FATAL_FAILURE(Start("mouse"));
    CZentrelMouseDevice* mouse = Mouse();
    LightInfo shown = OnDevice(mouse, [mouse] { return mouse->LightState(); });
    // Effect 3 is what must come back once the event's light has run its time.
    shown.selectItem = 3;
    ASSERT_TRUE(OnDevice(mouse, [&] { return ApplyLightInfo(*mouse, shown).ok(); }));

    QSignalSpy applied(actions_.get(), &DeviceActions::gameLightApplied);
    QSignalSpy returned(actions_.get(), &DeviceActions::gameLightReturned);
    // 0x02030405 is split low byte first: 5 becomes the effect, 4 light, 3 speed and 2 fx, as the
    // checks below show; 0 is the event's w.
    const QDBusMessage r = Call("GameEvent", {"Game_Start", 0, uint(0x02030405)});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    ASSERT_TRUE(WaitFor([&] { return applied.count() == 1; }));
    const LightInfo during = OnDevice(mouse, [mouse] { return mouse->LightState(); });
    EXPECT_EQ(during.selectItem, 5);
    EXPECT_EQ(during.light, 4);
    EXPECT_EQ(during.speed, 3);
    EXPECT_EQ(during.fx, 2);
    // oldLedMode holds 3, the effect from before the event, which is what the return later
    // restores.
    EXPECT_EQ(during.oldLedMode, 3);
    // The simulated firmware's settings byte 1 shows that the effect reached the device's memory
    // and not only the program's state.
    EXPECT_EQ(MouseSim().Firmware().Memory().settings.at(1), 5);

    // One millisecond short of kGameLightReturnMs nothing may return; the check is called by hand,
    // so the boundary is tested exactly.
    clock_.Advance(kGameLightReturnMs - 1);
    actions_->CheckGameReturn();
    // Pumping gives a wrongly queued return time to arrive before the count is checked.
    Pump(100);
    EXPECT_EQ(returned.count(), 0);
    clock_.Advance(1);
    actions_->CheckGameReturn();
    ASSERT_TRUE(WaitFor([&] { return returned.count() == 1; }));
    EXPECT_EQ(OnDevice(mouse, [mouse] { return mouse->LightState().selectItem; }), 3);
    EXPECT_EQ(MouseSim().Firmware().Memory().settings.at(1), 3);

    // w 3 changes nothing, but the return still runs; an unknown name is refused.
    const QDBusMessage kill = Call("GameEvent", {"Game_Kill", 3, uint(0x02030405)});
    EXPECT_EQ(kill.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(actions_->GameReturnPending());
    const QDBusMessage wrong = Call("GameEvent", {"Game_Pause", 0, uint(1)});
    EXPECT_EQ(wrong.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(wrong.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
}

TEST_F(AppBusTest, DiagnosticsAndDevicesDescribeWhatIsThere) {
    START_BUS_OR_SKIP();
    ASSERT_NO_FATAL_FAILURE(Start("mouse"));
    const QDBusMessage d = Call("Diagnostics");
    ASSERT_EQ(d.type(), QDBusMessage::ReplyMessage) << d.errorMessage().toStdString();
    ASSERT_EQ(d.arguments().size(), 2);
    // The reply carries two values: four counters first, then the rows of claimed interfaces.
    const QList<uint> counters = qdbus_cast<QList<uint>>(d.arguments()[0]);
    ASSERT_EQ(counters.size(), 4);
    EXPECT_GE(counters[0], 1u);  // passes
    EXPECT_GE(counters[1], 1u);  // interfaces claimed
    EXPECT_EQ(counters[2], 0u);  // none gone
    EXPECT_EQ(counters[3], 1u);  // one device object
    const QList<BusInterfaceRow> rows = qdbus_cast<QList<BusInterfaceRow>>(d.arguments()[1]);
    CZentrelMouseDevice* mouse = Mouse();
    const DeviceIdentity id = OnDevice(mouse, [mouse] { return mouse->Identity(); });
    // The mouse's identity, read through the hub, must match one of the claimed interface rows.
    EXPECT_TRUE(rows.contains(BusInterfaceRow{id.vendorId, id.productId, id.deviceType}))
        << rows.size() << " rows";

    const QDBusMessage devices = Call("Devices");
    ASSERT_EQ(devices.type(), QDBusMessage::ReplyMessage);
    // A cable-connected mouse is listed as exactly one row, with the same ids that the diagnostics
    // report.
    const QList<BusDeviceRow> present = qdbus_cast<QList<BusDeviceRow>>(devices.arguments()[0]);
    ASSERT_EQ(present.size(), 1);
    EXPECT_EQ(present[0].kind, "mouse");
    EXPECT_EQ(present[0].connection, "cable");
    EXPECT_EQ(present[0].vendorId, id.vendorId);
    EXPECT_EQ(present[0].productId, id.productId);

    // Unplugged: the bus hears of it, and the mouse is no longer listed.
    QTimer heard;  // started by the signal
    // The old-style connect needs a slot, so a timer stands in as the receiver: start() makes
    // isActive true, and the long interval keeps it from firing during the test.
    heard.setInterval(600000);
    ASSERT_TRUE(client_->connect(kAppBusName, kAppBusPath, kAppBusInterface, "DevicesChanged",
                                 &heard, SLOT(start())));
    world_->UnplugAll();
    // Devices is polled until it is empty, because the unplug reaches the program asynchronously.
    ASSERT_TRUE(WaitFor([&] {
        const QDBusMessage now = Call("Devices");
        return qdbus_cast<QList<BusDeviceRow>>(now.arguments()[0]).isEmpty();
    }));
    EXPECT_TRUE(WaitFor([&] { return heard.isActive(); }));
}

TEST_F(AppBusTest, UpdateInformationReachesTheProgram) {
    START_BUS_OR_SKIP();
    // The spy sits on the service itself: the bus call is turned into the program's own
    // updateInformation signal, which introspection does not list.
    QSignalSpy told(service_.get(), &AppBusService::updateInformation);
    const QList<BusUpdateRow> rows{{"ALL", "1.2.0", "the application"},
                                   {"mouse", "V0127", "sensor fixes"}};
    const QDBusMessage r = Call("SetUpdateInformation", {QVariant::fromValue(rows)});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    ASSERT_TRUE(WaitFor([&] { return told.count() == 1; }));
    // The rows arrive unchanged and in order as the signal's first argument.
    EXPECT_EQ(told[0][0].value<QList<BusUpdateRow>>(), rows);
}

// r730ctl's command, carried out by the program with its own mouse: the mouse
// takes the value, the page shows it, the answer is the command's output.
TEST_F(AppBusTest, ACommandRunsWithTheProgramsMouseAndThePageShowsIt) {
    START_BUS_OR_SKIP();
    ASSERT_NO_FATAL_FAILURE(Start("mouse"));
    CZentrelMouseDevice* mouse = Mouse();
    // The arguments are r730ctl's words; the three reply values are checked as code, output and
    // error text.
    const QDBusMessage r = Call("RunCommand", {QStringList{"mouse", "dpi", "2", "1600"}});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    ASSERT_EQ(r.arguments().size(), 3);
    EXPECT_EQ(r.arguments()[0].toInt(), 0) << r.arguments()[2].toString().toStdString();
    EXPECT_TRUE(r.arguments()[1].toString().contains("1600"))
        << r.arguments()[1].toString().toStdString();
    // Reading StageDpi(2) through the hub confirms that the mouse itself took 1600, not only that
    // the reply mentions it.
    EXPECT_EQ(OnDevice(mouse, [mouse] { return mouse->StageDpi(2); }), 1600);
    auto* edit = window_->MousePageOf(mouse)->Content()->findChild<QLineEdit*>("DPI_edit_2");
    ASSERT_NE(edit, nullptr);
    // The page's field follows the change asynchronously, so the test waits for it.
    EXPECT_TRUE(WaitFor([&] { return edit->text() == "1600"; })) << edit->text().toStdString();

    // Errors come back as the command gives them.
    const QDBusMessage bad = Call("RunCommand", {QStringList{"mouse", "dpi", "9", "1600"}});
    ASSERT_EQ(bad.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(bad.arguments()[0].toInt(), 2);
    EXPECT_FALSE(bad.arguments()[2].toString().isEmpty());
    // A lighting command changes the program's mouse and leaves its preview running.
    ASSERT_TRUE(OnDevice(mouse, [mouse] { return mouse->LightingThreadRunning(); }));
    const QDBusMessage light =
        Call("RunCommand", {QStringList{"mouse", "light", "brightness", "2"}});
    ASSERT_EQ(light.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(light.arguments()[0].toInt(), 0) << light.arguments()[2].toString().toStdString();
    EXPECT_EQ(OnDevice(mouse, [mouse] { return static_cast<int>(mouse->LightState().light); }), 2);
    EXPECT_TRUE(OnDevice(mouse, [mouse] { return mouse->LightingThreadRunning(); }));
    // Only a mouse is plugged, so a keyboard command ends with code 1 and says so in its error
    // text.
    const QDBusMessage none = Call("RunCommand", {QStringList{"keyboard", "show"}});
    EXPECT_EQ(none.arguments()[0].toInt(), 1);
    EXPECT_TRUE(none.arguments()[2].toString().contains("no keyboard"))
        << none.arguments()[2].toString().toStdString();
}

// The audio companion's colour block drives a keyboard showing the
// host-driven colour effect (30).
TEST_F(AppBusTest, TheCompanionsColourReachesTheKeyboard) {
    START_BUS_OR_SKIP();
    ASSERT_NO_FATAL_FAILURE(Start("mouse,keyboard"));
    CZentrelKeyboardDevice* keyboard = nullptr;
    // The keyboard appears asynchronously; it counts once its command link is open and its profile
    // data is loaded.
    ASSERT_TRUE(WaitFor([&] {
        for (CZentrelUSBDevice* d : actions_->Devices())
            if (auto* k = dynamic_cast<CZentrelKeyboardDevice*>(d))
                keyboard = k;
        return keyboard && OnDevice(keyboard, [keyboard] {
                   return keyboard->CommandLink().Opened() && keyboard->ProfileData();
               });
    }));
    LightInfo host = OnDevice(keyboard, [keyboard] { return keyboard->LightState(); });
    // The keyboard is put on effect 30 before the colour is sent, so the frame below can show the
    // sent values.
    host.selectItem = 30;
    host.light = 4;
    ASSERT_TRUE(OnDevice(keyboard, [&] { return ApplyLightInfo(*keyboard, host).ok(); }));
    // Of the six values, the first three (0x10, 0x20, 0x30) are expected as the red, green and
    // blue of the frame's first entry.
    const QDBusMessage r =
        Call("SetAudioColour", {QVariant::fromValue(QList<int>{0x10, 0x20, 0x30, 0, 0, 0})});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_TRUE(WaitFor([&] {
        const auto frame = keyboard->Frame();
        return frame && !frame->empty() && (*frame)[0].red == 0x10 && (*frame)[0].green == 0x20 &&
               (*frame)[0].blue == 0x30;
    }));
}

TEST_F(AppBusTest, WithoutABusTheProgramRunsOnAndSaysSo) {
    // A connection made under a name that was never connected is not connected, so Register fails
    // and Registered stays false.
    EXPECT_FALSE(service_->Register(QDBusConnection(QString("r730-no-such-bus"))));
    EXPECT_FALSE(service_->Registered());
}

// "deng_same_mode" on the mouse's lighting panel: the keyboard takes the
// shared effect of the mouse's flash.
TEST_F(AppBusTest, SameModeFromTheMousePanelReachesTheKeyboard) {
    // No bus is started here: the panel's button acts through DeviceActions directly.
    ASSERT_NO_FATAL_FAILURE(Start("mouse,keyboard"));
    CZentrelMouseDevice* mouse = Mouse();
    CZentrelKeyboardDevice* keyboard = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (CZentrelUSBDevice* d : actions_->Devices())
            if (auto* k = dynamic_cast<CZentrelKeyboardDevice*>(d))
                keyboard = k;
        return keyboard && OnDevice(keyboard, [keyboard] {
                   return keyboard->CommandLink().Opened() && keyboard->ProfileData();
               });
    }));
    LightInfo flash = OnDevice(mouse, [mouse] { return mouse->LightState(); });
    // The mouse is put on effect 6, and the keyboard is expected to end on effect 23.
    flash.selectItem = 6;
    ASSERT_TRUE(OnDevice(mouse, [&] { return ApplyLightInfo(*mouse, flash).ok(); }));
    QSignalSpy applied(actions_.get(), &DeviceActions::sameModeApplied);
    auto* same =
        window_->MousePageOf(mouse)->Content()->findChild<QAbstractButton*>("deng_same_mode");
    ASSERT_NE(same, nullptr);
    // Unchecking first makes the click check the box, whatever state the page started in.
    same->setChecked(false);
    same->click();
    ASSERT_TRUE(WaitFor([&] { return applied.count() == 1; }));
    // The signal's first value names the keyboard as the device that changed, and its second value
    // must be true.
    EXPECT_EQ(applied[0][0].value<CZentrelUSBDevice*>(), keyboard);
    EXPECT_TRUE(applied[0][1].toBool());
    EXPECT_EQ(OnDevice(keyboard, [keyboard] { return keyboard->LightState().selectItem; }), 23);
}

// A mouse with firmware 293 is told where to update it; whatever the answer,
// the program goes on. 294 passes without a question.
TEST_F(AppBusTest, FirmwareCheckBothSidesOf293) {
    // 294 runs first, then 293; each pass rebuilds the whole fixture with TearDown and SetUp, so
    // the version can be set before the mouse is first plugged.
    for (const uint16_t version : {uint16_t{294}, uint16_t{293}}) {
        SCOPED_TRACE(version);
        TearDown();
        SetUp();
        QSignalSpy checked(actions_.get(), &DeviceActions::firmwareChecked);
        // Whatever is asked is read and confirmed.
        QString said;
        // Every 20 ms the timer looks for a modal dialog, collects its label texts and clicks
        // confirm_btn, so a question never blocks the test.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            for (auto* label : modal->findChildren<QLabel*>())
                said += label->text() + "\n";
            if (auto* ok = modal->findChild<QAbstractButton*>("confirm_btn"))
                ok->click();
        });
        answer.start(20);
        ASSERT_NO_FATAL_FAILURE(Start("mouse", [version](SimWorld& world) {
            world.Device(SimKind::Mouse)->Firmware().SetFirmwareVersion(version);
        }));
        ASSERT_TRUE(WaitFor([&] { return checked.count() >= 1; }));
        // The second value of firmwareChecked is true only for 293.
        EXPECT_EQ(checked[0][1].toBool(), version == 293);
        if (version == 293) {
            ASSERT_TRUE(WaitFor([&] { return !said.isEmpty(); }));
            EXPECT_TRUE(said.contains(Tr("UpdateTiShiText"))) << said.toStdString();
        }
        Pump(300);
        // No dialog may still be open once the answer has been given.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Still running: the mouse answers a read through the program.
        CZentrelMouseDevice* mouse = Mouse();
        // After the check, the mouse's command link must not be left paused, and a settings read
        // must still return 1.
        EXPECT_FALSE(OnDevice(mouse, [mouse] { return mouse->CommandLink().Paused(); }));
        EXPECT_TRUE(OnDevice(mouse, [mouse] { return mouse->ReadMouseSettings() == 1; }));
    }
}

// r730ctl monitor while the program runs: its lines come from the program's
// own (here simulated, in this process) devices over the bus, as they happen,
// and Ctrl+C ends the run normally. On its own r730ctl would find nothing here.
TEST_F(AppBusTest, MonitorPrintsTheProgramsDeviceEventsLive) {
    START_BUS_OR_SKIP();
    ASSERT_NO_FATAL_FAILURE(Start("mouse"));
    // monitor runs as a separate process and sees the devices only through this process's service
    // on the bus.
    RunningProgram monitor(R730CTL, {"monitor"});
    // The lines without their paths (the program's own), served while waiting.
    auto take = [&monitor](size_t count) {
        std::vector<std::string> lines;
        // Each poll takes at most one line, with a short wait, and cuts off its last
        // space-separated word; WaitFor keeps the event loop turning, so the service can serve
        // monitor meanwhile.
        WaitFor(
            [&] {
                if (std::optional<std::string> line = monitor.Out().Next(1))
                    lines.push_back(line->substr(0, line->rfind(' ')));
                return lines.size() >= count;
            },
            8000);
        return lines;
    };
    using Lines = std::vector<std::string>;
    // The mouse shows as two lines, command and companion, each with a number, kind,
    // vendor:product ids, mi, col and connection.
    const Lines plugged = {"+ 4 mouse command 320f:226e mi 1 col 2 cable",
                           "+ 5 mouse companion 320f:226e mi 0 col 3 cable"};
    EXPECT_EQ(take(2), plugged);
    // Pulling the cable produces the same two lines with "-"; plugging it back produces the "+"
    // lines again.
    MouseSim().UnplugCable();
    EXPECT_EQ(take(2), (Lines{"- 4 mouse command 320f:226e mi 1 col 2 cable",
                              "- 5 mouse companion 320f:226e mi 0 col 3 cable"}));
    ASSERT_TRUE(MouseSim().PlugCable());
    EXPECT_EQ(take(2), plugged);

    // SIGINT must end monitor with code 0, and nothing may remain on its output beyond the lines
    // already taken.
    ASSERT_TRUE(monitor.Signal(SIGINT));
    const ProgramRun run = monitor.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
