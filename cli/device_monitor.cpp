/*
 * Prints one line for each discovery event as it arrives. The DiscoverySession calls
 * InterfaceArrived, InterfaceRemoved, ArmTimer and SwitchedToCable on the discovery thread, and
 * each call becomes a single formatted line that is written and flushed at once. paths_ keeps the
 * path each interface-list entry arrived with, because the entry no longer holds it by the time
 * its removal is reported.
 */
#include "cli/device_monitor.h"

#include "cli/device_kinds.h"

DeviceMonitor::DeviceMonitor(std::FILE* out)
    : out_(out), session_(static_cast<DeviceListView*>(this), static_cast<DiscoverySink*>(this)) {
    // paths_ gets one slot per entry of the session's interface list, so it is indexed by the same
    // numbers that the arrival and removal events carry.
    paths_.resize(session_.Interfaces().size());
}

DeviceMonitor::~DeviceMonitor() {
    Stop();
}

void DeviceMonitor::Start() {
    session_.Start();
}
void DeviceMonitor::Stop() {
    session_.Stop();
}

std::string MonitorEntryLine(char sign, int index, const DeviceIdentity& e,
                             const std::string& path) {
    const auto format = [&](char* to, size_t size) {
        return std::snprintf(to, size, "%c %d %s %s %04x:%04x mi %u col %u %s ", sign, index,
                             KindOfType(e.deviceType), RoleName(e.role), e.vendorId, e.productId,
                             e.interfaceNumber, e.collectionNumber, ConnectionOfType(e.deviceType));
    };
    // Formats in two passes: snprintf with a null buffer returns the length it needs, the string
    // is given one extra byte for the terminating null that snprintf writes, and is then cut back
    // to that length. If formatting fails (length <= 0), the line is the path alone.
    const int length = format(nullptr, 0);
    if (length <= 0)
        return path;
    std::string line(static_cast<size_t>(length) + 1, '\0');
    format(line.data(), line.size());
    line.resize(static_cast<size_t>(length));
    return line + path;
}

std::string MonitorSwitchLine(int typeRow, const char* from, const char* to) {
    return std::string("~ ") + KindOfRow(typeRow) + " " + from + " -> " + to;
}

void DeviceMonitor::PrintEntry(char sign, int index, const std::string& path) {
    const DeviceIdentity& e = session_.Interfaces()[static_cast<size_t>(index)];
    std::fprintf(out_, "%s\n", MonitorEntryLine(sign, index, e, path).c_str());
    std::fflush(out_);
}

void DeviceMonitor::PrintSwitch(const CZentrelUSBDevice& device, const char* from, const char* to) {
    std::fprintf(out_, "%s\n", MonitorSwitchLine(device.Row(), from, to).c_str());
    std::fflush(out_);
}

void DeviceMonitor::InterfaceArrived(int index) {
    const auto i = static_cast<size_t>(index);
    paths_[i] = session_.Interfaces()[i].path;
    PrintEntry('+', index, paths_[i]);
}

// The entry is already free: its path is the one it arrived with.
void DeviceMonitor::InterfaceRemoved(int index) {
    PrintEntry('-', index, paths_[static_cast<size_t>(index)]);
    paths_[static_cast<size_t>(index)].clear();
}

// The status timer is armed only when a device has just moved to its receiver.
void DeviceMonitor::ArmTimer(CZentrelUSBDevice& device, int timerId, int ms) {
    (void)ms;
    // ms is ignored, and any other timer id is armed without a line being printed.
    if (timerId == kTimerWirelessStatus)
        PrintSwitch(device, "cable", "receiver");
}

void DeviceMonitor::SwitchedToCable(CZentrelUSBDevice& device) {
    PrintSwitch(device, "receiver", "cable");
}
