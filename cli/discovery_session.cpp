/*
 * Runs interface discovery and passes each event first to an optional listener and then to the
 * device manager, and turns the manager's devices into SessionDevice summaries. A thread can
 * instead be lent a prepared set of interfaces and devices; a session created on that thread never
 * starts discovery, counts every scan as a success and answers from the lent data.
 */
#include "cli/discovery_session.h"

#include <cstdio>

#include <algorithm>

#include "cli/device_kinds.h"
#include "devices/device_types.h"
#include "link/supported_devices.h"

namespace {
// Because the pointer is thread_local, lending affects only sessions created on the calling
// thread. It is read once, in the session's constructor, and LendDevicesToThisThread(nullptr)
// stops later sessions from using it.
thread_local const LentDevices* lentToThread = nullptr;
}  // namespace

void LendDevicesToThisThread(const LentDevices* lent) {
    lentToThread = lent;
}

bool DevicesLentToThisThread() {
    return lentToThread != nullptr;
}

// Builds summaries from a plain interface list and a table giving the device of each entry, by
// position. Each distinct non-null device appears once, with only its in-use command-role entries
// counted; a device that has none is dropped. When a device has both a cable and a receiver entry,
// its connection is "both" and the cable entry supplies the ids and path. The result is
// stable-sorted by row, so devices with equal rows keep their first-seen order.
std::vector<SessionDevice> SessionDevicesOf(const std::vector<DeviceIdentity>& list,
                                            const std::vector<CZentrelUSBDevice*>& deviceOf) {
    std::vector<SessionDevice> found;
    std::vector<CZentrelUSBDevice*> seen;
    for (CZentrelUSBDevice* object : deviceOf) {
        if (!object || std::find(seen.begin(), seen.end(), object) != seen.end())
            continue;
        seen.push_back(object);
        const DeviceIdentity* cable = nullptr;
        const DeviceIdentity* receiver = nullptr;
        for (size_t i = 0; i < list.size() && i < deviceOf.size(); ++i) {
            const DeviceIdentity& e = list[i];
            if (deviceOf[i] != object || e.role != kRoleCommand || !e.inUse)
                continue;
            (IsReceiverType(e.deviceType) ? receiver : cable) = &e;
        }
        if (!cable && !receiver)
            continue;
        const DeviceIdentity& shown = cable ? *cable : *receiver;
        SessionDevice d;
        d.device = object;
        d.kind = KindOfRow(object->Row());
        d.connection = cable && receiver ? "both" : cable ? "cable" : "receiver";
        d.vendorId = shown.vendorId;
        d.productId = shown.productId;
        d.commandPath = shown.path;
        found.push_back(std::move(d));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const SessionDevice& a, const SessionDevice& b) {
                         return a.device->Row() < b.device->Row();
                     });
    return found;
}

// The manager works on the list that discovery_ fills, and with a null view it reports to
// quietView_. lent_ records this thread's lending at construction, so lending that starts later
// has no effect on this session.
DiscoverySession::DiscoverySession(DeviceListView* view, DiscoverySink* listener)
    : listener_(listener),
      discovery_(*this),
      list_(discovery_.InterfaceList()),
      manager_(list_, MakeDeviceObject, view ? *view : quietView_),
      lent_(lentToThread) {}

const std::vector<DeviceIdentity>& DiscoverySession::Interfaces() const {
    return lent_ ? lent_->interfaces : list_;
}

// The thread reports to the manager: it ends before the manager goes.
DiscoverySession::~DiscoverySession() {
    discovery_.Stop();
}

bool DiscoverySession::Scan() {
    return lent_ || discovery_.RunPass();
}
void DiscoverySession::Start() {
    if (!lent_)
        discovery_.Start();
}
void DiscoverySession::Stop() {
    discovery_.Stop();
}
bool DiscoverySession::Running() const {
    return discovery_.Running();
}

// The listener sees each event before the manager acts on it.
void DiscoverySession::InterfaceArrived(int index) {
    if (listener_)
        listener_->InterfaceArrived(index);
    manager_.OnInterfaceArrived(index);
}

void DiscoverySession::InterfaceRemoved(int index) {
    if (listener_)
        listener_->InterfaceRemoved(index);
    manager_.OnInterfaceRemoved(index);
}

void DiscoverySession::FirstPassDone() {
    if (listener_)
        listener_->FirstPassDone();
    manager_.FirstPassDone();
}

std::vector<SessionDevice> DiscoverySession::Devices() const {
    if (lent_)
        return lent_->devices;
    std::vector<SessionDevice> found;
    for (const auto& object : manager_.Devices()) {
        const DeviceIdentity* cable = nullptr;
        const DeviceIdentity* receiver = nullptr;
        for (size_t i = 0; i < list_.size(); ++i) {
            const DeviceIdentity& e = list_[i];
            if (e.role != kRoleCommand || !e.inUse)
                continue;
            if (manager_.DeviceOf(static_cast<int>(i)) != object.get())
                continue;
            (IsReceiverType(e.deviceType) ? receiver : cable) = &e;
        }
        if (!cable && !receiver)
            continue;
        const DeviceIdentity& shown = cable ? *cable : *receiver;
        SessionDevice d;
        d.device = object.get();
        d.kind = KindOfRow(object->Row());
        d.connection = cable && receiver ? "both" : cable ? "cable" : "receiver";
        d.vendorId = shown.vendorId;
        d.productId = shown.productId;
        // Unlike SessionDevicesOf, the command path follows the device's current route: a device
        // working through its receiver gets the receiver entry's path even when a cable entry is
        // also present, while the ids still come from the cable entry.
        d.commandPath = object->ThroughReceiver() && receiver ? receiver->path : shown.path;
        found.push_back(std::move(d));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const SessionDevice& a, const SessionDevice& b) {
                         return a.device->Row() < b.device->Row();
                     });
    return found;
}

bool DiscoverySession::ScanOrReport(std::FILE* err) {
    if (Scan())
        return true;
    std::fprintf(err, "r730ctl: cannot list HID interfaces (udev unavailable)\n");
    return false;
}
