// The devices of the desktop application: discovery, the device manager and
// one work queue per device, with everything they report turned into Qt
// signals that reach the UI thread queued. Device objects live for the
// program's life, so the pointers the signals carry stay valid.
//
// Threads: discovery reports run on the queue of the device they concern (a
// new device's on the hub's own queue) while discovery waits; every other
// device operation runs on its device's queue. The UI thread only posts.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/device_manager.h"
#include "devices/device_queue.h"
#include "devices/device_snapshot.h"
#include "link/discovery.h"

class HubDeviceView;

using SnapshotPtr = std::shared_ptr<const DeviceSnapshot>;
// A battery record as the device read it. A plain vector, not a QByteArray:
// its bytes are never shared between the device's thread and the UI thread.
using StatusRecord = std::vector<uint8_t>;

// One row of the interface table as discovery last left it: the entry and the
// device object it belongs to (null while the entry is free).
struct InterfaceTableRow {
    DeviceIdentity identity;
    CZentrelUSBDevice* device = nullptr;
};

// Program-wide counters for the diagnostics answer.
struct HubCounters {
    uint32_t passes = 0;    // discovery passes over the machine's interfaces
    uint32_t arrivals = 0;  // interfaces claimed
    uint32_t removals = 0;  // interfaces gone
    uint32_t devices = 0;   // device objects made
};

class DeviceHub : public QObject, private DiscoverySink, private DeviceListView {
    Q_OBJECT
  public:
    explicit DeviceHub(QObject* parent = nullptr);
    ~DeviceHub() override;

    // Starts the discovery thread.
    void Start();
    // Ends discovery and every device's work within about a second, whatever
    // the devices do: work not started is dropped, transfers in progress are
    // cancelled (the links close). False when a device operation was still
    // running at the deadline: its device must then not be destroyed, so the
    // program should end without tearing down (its files are always whole).
    bool Stop();
    static constexpr std::chrono::milliseconds kStopWait{800};

    // Runs `task` on the device's own queue; a task with a key replaces a task
    // of the same key and device that has not started yet. False when the
    // device is unknown or its queue has stopped.
    bool Post(CZentrelUSBDevice* device, std::function<void()> task, const std::string& key = {});
    // Runs `task` on the device's queue and waits for it (tests).
    bool RunAndWait(CZentrelUSBDevice* device, std::function<void()> task);
    // The device's queue (tests); null when unknown.
    DeviceQueue* QueueOf(CZentrelUSBDevice* device) const;

    // Asks for the device's snapshot (answered by snapshotReady).
    void RequestSnapshot(CZentrelUSBDevice* device);
    // Takes the snapshot on the device's queue and sends it (device queue only).
    void PublishSnapshot(CZentrelUSBDevice* device);
    // Whether the page of a device is on screen (the lighting thread draws
    // every frame only then).
    void SetPageVisible(CZentrelUSBDevice* device, bool visible);
    // The work of the device-list entry timers, on the device's queue.
    void RunEntryTimer(CZentrelUSBDevice* device, int timerId);

    bool FirstPassSeen() const { return firstPass_; }
    // The page has drawn the last frame it was told about.
    void FrameShown(CZentrelUSBDevice* device);
    // The device list as discovery keeps it (for tests).
    const DeviceManager& Manager() const { return manager_; }

    // Runs `task` on the hub's own queue (work that is no one device's).
    bool PostToHub(std::function<void()> task);
    // A copy of the interface table as of the last discovery report; any thread.
    std::vector<InterfaceTableRow> InterfaceTable() const;
    HubCounters Counters() const;
    // r730ctl monitor's lines of the interfaces claimed now ("+ ..."); any thread.
    std::vector<std::string> MonitorLines() const;

  signals:
    void deviceCreated(CZentrelUSBDevice* device);
    void entryShown(CZentrelUSBDevice* device, bool visible);
    void currentChanged(CZentrelUSBDevice* device);
    void armTimer(CZentrelUSBDevice* device, int timerId, int ms);
    void switchedToCable(CZentrelUSBDevice* device);
    void firstPassDone();
    // Supported devices are there but this user may not open them (or may now).
    void accessRefused(bool refused);
    void deviceMessage(CZentrelUSBDevice* device, int message, long wParam, long lParam);
    void snapshotReady(CZentrelUSBDevice* device, SnapshotPtr snapshot);
    void frameReady(CZentrelUSBDevice* device);
    void statusRecord(CZentrelUSBDevice* device, const StatusRecord& record);
    // A device reached only through its receiver does (not) answer.
    void outOfRange(CZentrelUSBDevice* device, bool out);
    // r730ctl monitor's line of an interface that came or went or of a
    // connection switch, as it happens.
    void monitorLine(const QString& line);

  private:
    friend class HubDeviceView;
    struct Record;

    // Discovery reports: handled on a queue while discovery waits.
    void InterfaceArrived(int index) override;
    void InterfaceRemoved(int index) override;
    void FirstPassDone() override;
    void AccessRefused(int interfaces) override;
    void RunReport(int index, std::function<void()> report);
    // What the device manager tells the device list (on a device's queue).
    void DeviceCreated(CZentrelUSBDevice& device) override;
    void ShowEntry(CZentrelUSBDevice& device, bool visible) override;
    void CurrentChanged(CZentrelUSBDevice* device) override;
    void ArmTimer(CZentrelUSBDevice& device, int timerId, int ms) override;
    void SwitchedToCable(CZentrelUSBDevice& device) override;
    void ConnectionSwitched(CZentrelUSBDevice& device) override;

    Record* RecordOf(CZentrelUSBDevice* device) const;
    std::vector<Record*> Records() const;
    void WirelessCheck(Record& record, int timerId);

    DeviceQueue hubQueue_;  // reports that make a device
    Discovery discovery_;
    DeviceManager manager_;
    mutable std::mutex recordsMutex_;  // guards the map; each record is the device's own
    std::map<CZentrelUSBDevice*, std::unique_ptr<Record>> records_;
    // Taken on the discovery thread after each report, when the table holds still.
    void KeepInterfaceTable();
    mutable std::mutex tableMutex_;
    std::vector<InterfaceTableRow> table_;
    std::atomic<uint32_t> arrivals_{0}, removals_{0}, made_{0};
    std::atomic<bool> firstPass_{false};
    std::atomic<bool> stopping_{false};
    bool stopped_ = false;
    bool stoppedCleanly_ = true;
};
