#include "shell/device_hub.h"

#include <chrono>

#include "cli/device_monitor.h"
#include "devices/device_factory.h"
#include "devices/device_ids.h"
#include "devices/device_kind.h"
#include "link/debug_trace.h"
#include "link/lock_wait.h"
#include "link/supported_devices.h"
#include "shell/ui_handoff.h"

// A device's page and main-window messages as the device sees them: every call
// may come from the device's queue, the lighting thread or a reader thread, so
// each one only queues a signal.
class HubDeviceView final : public DeviceView, public DeviceEvents {
  public:
    HubDeviceView(DeviceHub& hub, CZentrelUSBDevice& device) : hub_(hub), device_(device) {}

    bool HasLayout() const override { return true; }
    void SettingsChanged() override { hub_.RequestSnapshot(&device_); }
    void FrameChanged() override {
        // One queued repaint at a time: the page reads the newest frame when it runs.
        if (!framePending_.exchange(true)) {
            MarkHandOff();
            emit hub_.frameReady(&device_);
        }
    }
    bool WantsFrames() const override { return visible_; }
    // The main window draws the frames of a device that allows it while its
    // page is shown (CMainWnd::ShowPreviewFrame).
    bool DrawsFrames() const override { return true; }
    void ShowStatus(const uint8_t* record, size_t length) override {
        StatusRecord copy(record, record + length);
        MarkHandOff();  // after the copy is made
        emit hub_.statusRecord(&device_, copy);
    }
    void ArmEntryTimer(int timerId, int ms) override {
        MarkHandOff();
        emit hub_.armTimer(&device_, timerId, ms);
    }
    void PostMessage(int message, long wParam, long lParam) override {
        MarkHandOff();
        emit hub_.deviceMessage(&device_, message, wParam, lParam);
    }

    void FrameShown() { framePending_ = false; }
    void SetVisible(bool on) { visible_ = on; }

  private:
    DeviceHub& hub_;
    CZentrelUSBDevice& device_;
    std::atomic<bool> framePending_{false};
    std::atomic<bool> visible_{false};
};

// What the hub keeps of one device. `entryVisible` is read and written on the
// device's queue only.
struct DeviceHub::Record {
    Record(DeviceHub& hub, CZentrelUSBDevice& d) : device(&d), view(hub, d) {}
    CZentrelUSBDevice* device;
    HubDeviceView view;
    DeviceQueue queue;
    bool entryVisible = false;
};

DeviceHub::DeviceHub(QObject* parent)
    : QObject(parent),
      discovery_(*this),
      manager_(discovery_.InterfaceList(), MakeDeviceObject, *this) {
    qRegisterMetaType<CZentrelUSBDevice*>("CZentrelUSBDevice*");
    qRegisterMetaType<SnapshotPtr>("SnapshotPtr");
    qRegisterMetaType<StatusRecord>("StatusRecord");
}

DeviceHub::~DeviceHub() {
    Stop();
}

void DeviceHub::Start() {
    discovery_.Start();
}

bool DeviceHub::Stop() {
    if (stopped_)
        return stoppedCleanly_;
    stopped_ = true;
    stopping_ = true;  // discovery reports from now on are ignored
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    auto left = [deadline] {
        const auto now = std::chrono::steady_clock::now();
        return now >= deadline
                   ? std::chrono::milliseconds(0)
                   : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    };
    // Work not started is dropped and every transfer in progress gives up, so
    // a report discovery waits for ends too.
    hubQueue_.Cancel();
    for (Record* r : Records())
        r->queue.Cancel();
    discovery_.Stop();
    bool clean = hubQueue_.Stop(left());
    // A device made by the last report before the stop is there now too.
    const std::vector<Record*> records = Records();
    for (Record* r : records)
        r->queue.Cancel();
    for (Record* r : records) {
        if (!r->queue.Stop(left())) {
            DebugTrace("a device operation did not end in time at exit");
            clean = false;
            continue;
        }
        r->device->StopThreads();
        r->device->SetView(nullptr);
        r->device->SetEvents(nullptr);
    }
    stoppedCleanly_ = clean;
    return clean;
}

DeviceHub::Record* DeviceHub::RecordOf(CZentrelUSBDevice* device) const {
    MeasuredLock lock(recordsMutex_);
    auto it = records_.find(device);
    return it == records_.end() ? nullptr : it->second.get();
}

std::vector<DeviceHub::Record*> DeviceHub::Records() const {
    MeasuredLock lock(recordsMutex_);
    std::vector<Record*> all;
    for (const auto& [device, record] : records_)
        all.push_back(record.get());
    return all;
}

DeviceQueue* DeviceHub::QueueOf(CZentrelUSBDevice* device) const {
    Record* r = RecordOf(device);
    return r ? &r->queue : nullptr;
}

bool DeviceHub::Post(CZentrelUSBDevice* device, std::function<void()> task,
                     const std::string& key) {
    Record* r = RecordOf(device);
    return r && r->queue.Post(key, std::move(task));
}

bool DeviceHub::RunAndWait(CZentrelUSBDevice* device, std::function<void()> task) {
    Record* r = RecordOf(device);
    return r && r->queue.RunAndWait(std::move(task));
}

// The manager's reports are handed one at a time; each runs on the queue of
// the device it concerns, so that it never overlaps that device's own work.
void DeviceHub::RunReport(int index, std::function<void()> report) {
    if (stopping_)
        return;
    if (Record* r = RecordOf(manager_.DeviceOf(index))) {
        r->queue.RunAndWait(std::move(report));
        return;
    }
    hubQueue_.RunAndWait(std::move(report));
    // A device made by the report was set up on the hub's queue; its own queue
    // takes it over from here, after everything that was written so far.
    if (Record* made = RecordOf(manager_.DeviceOf(index)))
        made->queue.Post([] {});
}

void DeviceHub::InterfaceArrived(int index) {
    ++arrivals_;
    RunReport(index, [this, index] { manager_.OnInterfaceArrived(index); });
    KeepInterfaceTable();
    const DeviceIdentity& entry = discovery_.InterfaceList()[static_cast<size_t>(index)];
    emit monitorLine(QString::fromStdString(MonitorEntryLine('+', index, entry, entry.path)));
}

void DeviceHub::InterfaceRemoved(int index) {
    ++removals_;
    // The entry is already free: its path is the one the table kept from its arrival.
    DeviceIdentity gone;
    {
        std::lock_guard lock(tableMutex_);
        if (static_cast<size_t>(index) < table_.size())
            gone = table_[static_cast<size_t>(index)].identity;
    }
    RunReport(index, [this, index] { manager_.OnInterfaceRemoved(index); });
    KeepInterfaceTable();
    const DeviceIdentity& entry = discovery_.InterfaceList()[static_cast<size_t>(index)];
    emit monitorLine(QString::fromStdString(MonitorEntryLine('-', index, entry, gone.path)));
}

std::vector<std::string> DeviceHub::MonitorLines() const {
    std::vector<std::string> lines;
    const std::vector<InterfaceTableRow> rows = InterfaceTable();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].identity.inUse)
            lines.push_back(MonitorEntryLine('+', static_cast<int>(i), rows[i].identity,
                                             rows[i].identity.path));
    return lines;
}

// Discovery's thread owns the table and waits for the reports, so the table
// and the device of each entry hold still here.
void DeviceHub::KeepInterfaceTable() {
    const std::vector<DeviceIdentity>& list = discovery_.InterfaceList();
    std::vector<InterfaceTableRow> rows(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        rows[i].identity = list[i];
        rows[i].device = list[i].inUse ? manager_.DeviceOf(static_cast<int>(i)) : nullptr;
    }
    std::lock_guard lock(tableMutex_);
    table_ = std::move(rows);
}

std::vector<InterfaceTableRow> DeviceHub::InterfaceTable() const {
    std::lock_guard lock(tableMutex_);
    return table_;
}

HubCounters DeviceHub::Counters() const {
    HubCounters c;
    c.passes = static_cast<uint32_t>(discovery_.EnumerationCount());
    c.arrivals = arrivals_;
    c.removals = removals_;
    c.devices = made_;
    return c;
}

bool DeviceHub::PostToHub(std::function<void()> task) {
    return hubQueue_.Post(std::move(task));
}

void DeviceHub::AccessRefused(int interfaces) {
    MarkHandOff();
    emit accessRefused(interfaces > 0);
}

void DeviceHub::FirstPassDone() {
    if (stopping_)
        return;
    hubQueue_.RunAndWait([this] { manager_.FirstPassDone(); });
    firstPass_ = true;
    MarkHandOff();
    emit firstPassDone();
}

void DeviceHub::DeviceCreated(CZentrelUSBDevice& device) {
    ++made_;
    auto record = std::make_unique<Record>(*this, device);
    device.SetView(&record->view);
    device.SetEvents(&record->view);
    // A stop cancels what the device is doing: its link closes.
    record->queue.SetCancelHook([&device] { device.CommandLink().Close(); });
    DeviceQueue* queue = &record->queue;
    {
        MeasuredLock lock(recordsMutex_);
        records_[&device] = std::move(record);
    }
    PrepareDevice(device);
    // From here on its operations run on its own queue.
    device.BindToThread(queue->ThreadId());
    MarkHandOff();
    emit deviceCreated(&device);
}

void DeviceHub::ShowEntry(CZentrelUSBDevice& device, bool visible) {
    if (Record* r = RecordOf(&device))
        r->entryVisible = visible;
    MarkHandOff();
    emit entryShown(&device, visible);
}

void DeviceHub::CurrentChanged(CZentrelUSBDevice* device) {
    MarkHandOff();
    emit currentChanged(device);
}

void DeviceHub::ArmTimer(CZentrelUSBDevice& device, int timerId, int ms) {
    MarkHandOff();
    emit armTimer(&device, timerId, ms);
    // The status timer is armed only when a device has just moved to its receiver.
    if (timerId == kTimerWirelessStatus)
        emit monitorLine(
            QString::fromStdString(MonitorSwitchLine(device.Row(), "cable", "receiver")));
}

void DeviceHub::SwitchedToCable(CZentrelUSBDevice& device) {
    MarkHandOff();
    emit switchedToCable(&device);
    emit monitorLine(QString::fromStdString(MonitorSwitchLine(device.Row(), "receiver", "cable")));
}

void DeviceHub::ConnectionSwitched(CZentrelUSBDevice& device) {
    PublishSnapshot(&device);
}

void DeviceHub::PublishSnapshot(CZentrelUSBDevice* device) {
    SnapshotPtr snapshot = KindOf(*device).snapshot(*device);
    MarkHandOff();  // after the snapshot is made: the UI thread reads all of it
    emit snapshotReady(device, std::move(snapshot));
}

void DeviceHub::RequestSnapshot(CZentrelUSBDevice* device) {
    // Many requests in a row give one snapshot: the newest state.
    Post(
        device, [this, device] { PublishSnapshot(device); }, "snapshot");
}

void DeviceHub::FrameShown(CZentrelUSBDevice* device) {
    if (Record* r = RecordOf(device))
        r->view.FrameShown();
}

void DeviceHub::SetPageVisible(CZentrelUSBDevice* device, bool visible) {
    Record* r = RecordOf(device);
    if (!r)
        return;
    r->view.SetVisible(visible);
    r->view.FrameShown();
    if (visible) {
        r->view.FrameChanged();
        device->WakeLightingThread();  // it draws nothing while nobody looks
    }
}

// For a device reached through its receiver: whether it answers decides
// whether its entry is shown.
void DeviceHub::WirelessCheck(Record& record, int timerId) {
    CZentrelUSBDevice& device = *record.device;
    const bool answers = device.IsReachable() == 1;
    MarkHandOff();
    emit outOfRange(&device, !answers);
    if (answers && !record.entryVisible) {
        ShowEntry(device, true);
        if (device.Wireless())
            device.ReadStatusBlock();
    } else if (!answers && record.entryVisible) {
        ShowEntry(device, false);
    }
    if (device.ThroughReceiver() && device.CommandLink().Opened()) {
        MarkHandOff();
        emit armTimer(&device, timerId, 3000);
    }
}

void DeviceHub::RunEntryTimer(CZentrelUSBDevice* target, int timerId) {
    Record* record = RecordOf(target);
    if (!record)
        return;
    // A timer that fires again before its work started is done once.
    Post(
        target,
        [this, record, timerId] {
            CZentrelUSBDevice* const device = record->device;
            DeviceLink& link = device->CommandLink();
            switch (timerId) {
                case kTimerRead: {
                    if (!link.Opened())
                        return;
                    if (device->ThroughReceiver()) {
                        const bool answers = device->IsReachable() == 1;
                        MarkHandOff();
                        emit outOfRange(device, !answers);
                        if (!answers) {
                            if (record->entryVisible)
                                ShowEntry(*device, false);
                            MarkHandOff();
                            emit armTimer(device, kTimerRead, 5000);
                            return;
                        }
                        if (!record->entryVisible)
                            ShowEntry(*device, true);
                    }
                    device->ReadAll();  // shows its settings on the page when read
                    if (device->ThroughReceiver()) {
                        MarkHandOff();
                        emit armTimer(device, kTimerWirelessStatus, 2000);
                    }
                    if (KindOf(*device).ReportsStatus()) {
                        MarkHandOff();
                        emit armTimer(device, kTimerPowerStatus, 50);
                    }
                    return;
                }
                case kTimerSync:
                    if (link.Opened())
                        device->ReadActiveProfile();  // shows what it read
                    return;
                case kTimerPowerStatus:
                    if (!link.Opened() || !KindOf(*device).ReportsStatus())
                        return;
                    device->ReadStatusBlock();
                    MarkHandOff();
                    emit armTimer(device, kTimerPowerStatus, 10000);
                    return;
                case kTimerWirelessStatus:
                    if (link.Opened() && device->ThroughReceiver())
                        WirelessCheck(*record, timerId);
                    return;
                default:
                    return;
            }
        },
        "timer " + std::to_string(timerId));
}
