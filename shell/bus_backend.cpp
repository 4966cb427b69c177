/*
 * Implements the application's bus methods against the device hub. Hub signals keep, per device,
 * whether it is shown and its last battery percent. From these the device rows are rebuilt, and
 * the service is notified only when the rows differ. Companion audio frames pass through a frame
 * processor to the first keyboard. An r730ctl command is checked against the routing table, given
 * a lent copy of the hub's device list, and posted to the named device's queue or to the hub. Its
 * output is captured in memory streams, and the result is reported back on the UI thread.
 */
#include "shell/bus_backend.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_dispatch.h"
#include "cli/discovery_session.h"
#include "devices/device_kind.h"
#include "devices/power_status.h"
#include "devices/zentrel_keyboard_device.h"
#include "link/debug_trace.h"
#include "shell/device_actions.h"
#include "shell/device_hub.h"
#include "shell/ui_handoff.h"

namespace {

// A stream in memory for what a command prints.
class MemoryStream {
  public:
    // open_memstream keeps data_ and size_ current on each flush or close; file_ is null when the
    // stream cannot be opened, and callers check for that.
    MemoryStream() : file_(open_memstream(&data_, &size_)) {}
    ~MemoryStream() {
        // The stream is closed before the buffer is freed, because closing is what finalizes
        // data_.
        if (file_)
            std::fclose(file_);
        std::free(data_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    std::FILE* File() const { return file_; }
    QString Take() {
        if (!file_)
            return {};
        // Flushing makes data_ and size_ cover everything written so far; the stream is not reset.
        std::fflush(file_);
        return QString::fromUtf8(data_, static_cast<qsizetype>(size_));
    }

  private:
    char* data_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

}  // namespace

AppBusBackend::AppBusBackend(DeviceHub& hub, DeviceActions& actions, QObject* parent)
    : QObject(parent), hub_(hub), actions_(actions) {
    connect(&hub_, &DeviceHub::monitorLine, this, [this](const QString& line) {
        // Monitor lines are dropped while no service is set.
        if (service_)
            service_->NotifyMonitorLine(line);
    });
    connect(&hub_, &DeviceHub::entryShown, this, [this](CZentrelUSBDevice* device, bool shown) {
        TakeHandOff();
        shown_[device] = shown;
        // A hidden device loses its battery entry, so after being shown again it reports -1 until
        // a new status record arrives.
        if (!shown)
            battery_.remove(device);
        CheckDevices();
    });
    connect(&hub_, &DeviceHub::statusRecord, this,
            [this](CZentrelUSBDevice* device, const StatusRecord& record) {
                TakeHandOff();
                const PowerStatus status =
                    ReadPowerStatus(record.data(), record.size(), KindOf(*device).kind);
                // A record without battery data leaves the previous percent in place.
                if (status.HasBattery())
                    battery_[device] = status.percent;
                CheckDevices();
            });
    // A connection switch shows as a new snapshot.
    connect(&hub_, &DeviceHub::snapshotReady, this, [this] {
        TakeHandOff();
        CheckDevices();
    });
}

bool AppBusBackend::event(QEvent* event) {
    // Events that HandleUiCall accepts are not passed on to QObject::event.
    return HandleUiCall(event) || QObject::event(event);
}

bool AppBusBackend::GameEvent(const QString& name, int w, uint v) {
    return actions_.GameEvent(name, w, v);
}

QList<uint> AppBusBackend::Counters() {
    const HubCounters c = hub_.Counters();
    // The list order is passes, arrivals, removals, devices.
    return {c.passes, c.arrivals, c.removals, c.devices};
}

QList<BusInterfaceRow> AppBusBackend::InterfaceRows() {
    QList<BusInterfaceRow> rows;
    for (const InterfaceTableRow& row : hub_.InterfaceTable())
        rows.push_back({row.identity.vendorId, row.identity.productId, row.identity.deviceType});
    return rows;
}

QList<BusDeviceRow> AppBusBackend::DeviceRows() {
    const std::vector<InterfaceTableRow> table = hub_.InterfaceTable();
    std::vector<DeviceIdentity> list;
    std::vector<CZentrelUSBDevice*> deviceOf;
    // The two vectors run in parallel: entry i of each comes from the same table row, and
    // SessionDevicesOf pairs them by that index.
    for (const InterfaceTableRow& row : table) {
        list.push_back(row.identity);
        deviceOf.push_back(row.device);
    }
    QList<BusDeviceRow> rows;
    for (const SessionDevice& d : SessionDevicesOf(list, deviceOf)) {
        // Devices never reported as shown are skipped like hidden ones; an unknown battery is
        // reported as -1.
        if (!shown_.value(d.device, false))
            continue;
        rows.push_back({QString::fromStdString(d.kind), QString::fromStdString(d.connection),
                        d.vendorId, d.productId, battery_.value(d.device, -1)});
    }
    return rows;
}

QStringList AppBusBackend::MonitorLines() {
    QStringList lines;
    for (const std::string& line : hub_.MonitorLines())
        lines.push_back(QString::fromStdString(line));
    return lines;
}

void AppBusBackend::CheckDevices() {
    QList<BusDeviceRow> rows = DeviceRows();
    // Whole row lists are compared. A battery change from 80 to 79 makes them differ and notifies
    // the bus; a repeated snapshot with equal rows sends nothing.
    if (rows == lastRows_)
        return;
    lastRows_ = std::move(rows);
    if (service_)
        service_->NotifyDevicesChanged();
}

CZentrelKeyboardDevice* AppBusBackend::FirstKeyboard() const {
    for (CZentrelUSBDevice* d : actions_.Devices())
        if (auto* keyboard = dynamic_cast<CZentrelKeyboardDevice*>(d))
            return keyboard;
    return nullptr;
}

// The companion's frames are processed even with no keyboard to hand them to.
void AppBusBackend::AudioLevels(const QList<int>& values) {
    const std::vector<int32_t> copy(values.begin(), values.end());
    const std::optional<AudioFrame> block = audioFrames_.ProcessAudioFrame(copy);
    // Band levels are shown after every frame, even when the processor yields no block.
    if (bandLevelsShown_)
        bandLevelsShown_(audioFrames_.BandLevels());
    if (!block)
        return;
    CZentrelKeyboardDevice* keyboard = FirstKeyboard();
    if (keyboard == nullptr)
        return;
    keyboard->SetAudioLevels(block->data(), block->size());
    // Music mode 2 beats: loud levels start a key wave from position 51.
    if (keyboard->LightState().selectItem == 29 && keyboard->AudioLight().audioMode == 2 &&
        audioBeat_.Feed(*block))
        keyboard->MarkBeat();
}

void AppBusBackend::AudioColour(const QList<int>& values) {
    // An empty colour list is ignored.
    if (values.isEmpty())
        return;
    const std::vector<int32_t> copy(values.begin(), values.end());
    if (CZentrelKeyboardDevice* keyboard = FirstKeyboard())
        keyboard->SetAudioColour(copy.data(), copy.size());
}

void AppBusBackend::RunCommand(const QStringList& args, CommandDone done) {
    // The strings are shared so they outlive this call: the task runs later on another queue, and
    // both argument arrays point into them.
    auto words = std::make_shared<std::vector<std::string>>();
    for (const QString& a : args)
        words->push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : *words)
        argv.push_back(w.data());
    std::string kind;
    // The routing check gets a count and no trailing null; the task builds its own array with the
    // terminating nullptr.
    if (!RoutedCommand(static_cast<int>(argv.size()), argv.data(), 0, kind)) {
        done(2, {}, "r730ctl: r730cfg does not carry out this command\n");
        return;
    }
    // The application's devices as a discovery session would list them.
    auto lent = std::make_shared<LentDevices>();
    std::vector<CZentrelUSBDevice*> deviceOf;
    for (const InterfaceTableRow& row : hub_.InterfaceTable()) {
        lent->interfaces.push_back(row.identity);
        deviceOf.push_back(row.device);
    }
    lent->devices = SessionDevicesOf(lent->interfaces, deviceOf);
    // The device the command works on: it runs on that device's queue.
    CZentrelUSBDevice* target = nullptr;
    for (const SessionDevice& d : lent->devices)
        if (d.kind == kind || (kind.empty() && words->front() == "raw")) {
            target = d.device;
            break;
        }
    auto task = [this, words, lent, target, done] {
        std::vector<char*> line;
        for (std::string& w : *words)
            line.push_back(w.data());
        line.push_back(nullptr);
        MemoryStream out, err;
        int code = 1;
        QString printed, said;
        if (!out.File() || !err.File()) {
            said = "r730ctl: r730cfg cannot take the command's output\n";
        } else {
            // The devices are lent only around the command and withdrawn afterwards, so the thread
            // is left holding no pointer into the shared list.
            LendDevicesToThisThread(lent.get());
            code = RunCtlCommand(static_cast<int>(words->size()), line.data(), 0, out.File(),
                                 err.File());
            LendDevicesToThisThread(nullptr);
            printed = out.Take();
            said = err.Take();
        }
        // The target's snapshot is published after the command, so the page shows its effect.
        if (target)
            hub_.PublishSnapshot(target);  // the page shows what the command changed
        // The caller's callback and commandDone both run on the UI thread, after the output has
        // been taken.
        RunOnUi(this, [this, done, code, printed, said] {
            done(code, printed, said);
            emit commandDone(code);
        });
    };
    DebugTrace("r730ctl command for this program: " + args.join(' ').toStdString());
    // A refused post reports code 1 at once, on the calling thread.
    const bool posted = target ? hub_.Post(target, task) : hub_.PostToHub(task);
    if (!posted)
        done(1, {}, "r730ctl: r730cfg is ending\n");
}
