/*
 * Turns the discovery's interface arrivals and removals into device objects and link changes. Each
 * event carries an index into the shared interface list; ResolvedIdentity maps it, through the
 * companion and receiver partners, to the one identity a device object is found by, so a device's
 * cable, receiver and companion interfaces share one object. Command interfaces open the device's
 * command link or switch it between cable and receiver, while companion interfaces start or stop
 * its reader. The current device, the entries' visibility and their timers reach the main window
 * only through DeviceListView calls, and the pause between wireless queries goes through the
 * injectable sleep function.
 */
#include "devices/device_manager.h"

#include <chrono>
#include <thread>

#include "devices/device_kind.h"
#include "devices/device_types.h"
#include "devices/generic_device.h"
#include "link/debug_trace.h"
#include "link/device_commands.h"
#include "link/supported_devices.h"

namespace {

// SwitchConnection asks the wireless device up to 26 times, 50 ms apart, so it waits about 1.3 s
// at most before reading the status anyway.
constexpr int kWirelessQueries = 26;
constexpr int kWirelessQueryPauseMs = 50;

// Only the two cable types count here; receiver types are tested with IsReceiverType.
bool IsCableType(int type) {
    return type == kTypeKeyboard || type == kTypeMouse;
}

// Any type that is neither a keyboard nor a mouse, by cable or receiver, gets the mouse pad text.
const char* ArrivalText(int type) {
    if (type == kTypeKeyboard || type == kTypeKeyboardReceiver)
        return "添加一个键盘设备";
    if (type == kTypeMouse || type == kTypeMouseReceiver)
        return "添加一个鼠标设备";
    return "添加一个鼠标垫设备";
}

const char* RemovalText(int type) {
    if (type == kTypeKeyboard || type == kTypeKeyboardReceiver)
        return "删除一个键盘设备";
    if (type == kTypeMouse || type == kTypeMouseReceiver)
        return "删除一个鼠标设备";
    return "删除一个鼠标垫设备";
}

// Used as sleep_ when the constructor is given no sleep function.
void RealSleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::unique_ptr<CZentrelUSBDevice> MakeGenericDevice(int typeRow) {
    const DeviceKindRow* kind = KindOfTypeRow(typeRow);
    return kind ? std::make_unique<GenericDevice>(kind->cableType) : nullptr;
}

// list is held by reference, so every index is read against the discovery's live interface list.
DeviceManager::DeviceManager(std::vector<DeviceIdentity>& list, DeviceFactory factory,
                             DeviceListView& view, std::function<void(int)> sleep)
    : list_(list),
      factory_(std::move(factory)),
      view_(view),
      sleep_(sleep ? std::move(sleep) : RealSleep) {}

// Each device's threads are stopped before the vector destroys the objects.
DeviceManager::~DeviceManager() {
    for (auto& device : devices_)
        device->StopThreads();
}

DeviceIdentity DeviceManager::ResolvedIdentity(int index) const {
    // Works on a copy; the list entry itself is never changed.
    DeviceIdentity e = list_[static_cast<size_t>(index)];
    // A companion interface belongs to the device of the command interface of the
    // same connection.
    if (e.role == kRoleCompanion) {
        // A companion with no matching command entry keeps its own identity.
        for (const DeviceIdentity& c : list_) {
            if (c.role == kRoleCommand && c.vendorId == e.vendorId && c.productId == e.productId &&
                c.deviceType == e.deviceType) {
                e = c;
                break;
            }
        }
    }
    // Through the receiver the device is still the one known by its cable identity.
    if (IsReceiverType(e.deviceType) && e.hasPartner)
        e = list_[e.partnerIndex];
    // Every stored identity comes from here, so the identities FindDevice compares all carry a
    // cleared inUse and path.
    e.inUse = 0;
    e.path.clear();
    return e;
}

bool DeviceManager::PartnerConnected(int index) const {
    const DeviceIdentity& e = list_[static_cast<size_t>(index)];
    if (!e.hasPartner || e.partnerIndex >= list_.size())
        return false;
    const DeviceIdentity& p = list_[e.partnerIndex];
    // The partner must point back at this entry and be in use with a path: the device is then
    // already connected the other way.
    return p.partnerIndex == index && p.inUse && !p.path.empty();
}

CZentrelUSBDevice* DeviceManager::FindDevice(const DeviceIdentity& identity) const {
    for (const auto& d : devices_)
        if (d->Identity() == identity)
            return d.get();
    return nullptr;
}

CZentrelUSBDevice* DeviceManager::DeviceOf(int index) const {
    return FindDevice(ResolvedIdentity(index));
}

CZentrelUSBDevice* DeviceManager::CreateDevice(const DeviceIdentity& identity) {
    // The device type goes through CableTypeOf, so a receiver entry looks up the same type row as
    // its cable.
    const int row =
        FindDeviceTypeRow(identity.vendorId, identity.productId, CableTypeOf(identity.deviceType));
    if (row < 0)
        return nullptr;
    std::unique_ptr<CZentrelUSBDevice> device = factory_(row);
    if (!device)
        return nullptr;
    SetUpDevice(*device, *KindOfTypeRow(row));
    device->SetIdentity(identity);
    // The vector owns the object; the returned pointer stays valid while the object is held there,
    // because the unique_ptr's target does not move when the vector grows.
    devices_.push_back(std::move(device));
    CZentrelUSBDevice& created = *devices_.back();
    view_.DeviceCreated(created);
    view_.ShowEntry(created, false);  // hidden until its link opens
    return &created;
}

void DeviceManager::OpenLink(CZentrelUSBDevice& device, int index, const DeviceIdentity& identity) {
    const DeviceIdentity& e = list_[static_cast<size_t>(index)];
    // The entry's own type decides which interface of the link opens and whether the device
    // becomes current.
    const bool receiver = IsReceiverType(e.deviceType);
    DeviceLink& link = device.CommandLink();
    bool opened;
    {
        // Under the link's I/O lock no transfer runs while the interface opens and the link's
        // flags change.
        std::lock_guard io(link.IoLock());
        HidInterface& hid = receiver ? link.ReceiverInterface() : link.WiredInterface();
        opened = hid.Open(e.path, true, true, true, false);
        if (opened) {
            link.SetOpened(true);
            if (receiver)
                link.SetConnection(kConnectionReceiver);
            if (IsCableType(e.deviceType))
                link.SetConnection(kConnectionCable);
            device.SetIdentity(identity);
            device.SetThroughReceiver(receiver);
        }
    }
    if (!opened)
        return;  // the entry stays in use; the device stays hidden
    view_.ShowEntry(device, true);
    // Only a cable opening makes the device current; a receiver opening leaves the current device
    // as it was.
    if (!receiver) {
        current_ = &device;
        view_.CurrentChanged(current_);
    }
    // The first read runs 500 ms later from the entry's timer, not here.
    view_.ArmTimer(device, kTimerRead, 500);
}

void DeviceManager::OnInterfaceArrived(int index) {
    const DeviceIdentity e = list_[static_cast<size_t>(index)];
    DebugTrace(ArrivalText(e.deviceType));
    const DeviceIdentity identity = ResolvedIdentity(index);
    CZentrelUSBDevice* device = FindDevice(identity);
    if (!device)
        device = CreateDevice(identity);
    if (device) {
        // When the device is already connected through its partner, only a cable arrival switches
        // it over; a receiver arrival while on cable changes nothing.
        if (e.role == kRoleCommand) {
            if (PartnerConnected(index)) {
                // Already connected the other way: the cable wins.
                if (IsCableType(e.deviceType))
                    SwitchConnection(index);
            } else if (!device->CommandLink().Opened()) {
                OpenLink(*device, index, identity);
            }
        } else {
            // A companion interface starts the device's reader on its own path, marked as receiver
            // or cable.
            device->StartReader(IsReceiverType(e.deviceType), e.path);
        }
    }
    // The list is refreshed on every arrival, even when no device object could be made.
    view_.RefreshList();
}

void DeviceManager::DeviceLost(CZentrelUSBDevice& device) {
    device.CommandLink().Close();  // wakes a transfer waiting on the gone device
    view_.ShowEntry(device, false);
    // When the lost device was current, the first other device with an open link becomes current,
    // or null when there is none; the view is told either way.
    if (current_ == &device) {
        current_ = nullptr;
        for (const auto& d : devices_) {
            if (d.get() != &device && d->CommandLink().Opened()) {
                current_ = d.get();
                break;
            }
        }
        view_.CurrentChanged(current_);
    }
}

void DeviceManager::OnInterfaceRemoved(int index) {
    const DeviceIdentity e = list_[static_cast<size_t>(index)];
    DebugTrace(RemovalText(e.deviceType));
    if (e.deviceType == kTypeMouse || e.deviceType == kTypeMouseReceiver)
        DebugTrace("鼠标设备丢失");
    CZentrelUSBDevice* device = DeviceOf(index);
    if (e.role == kRoleCommand) {
        // With the partner still connected, removing the cable moves the link to the receiver, and
        // removing the receiver while on cable needs nothing.
        if (PartnerConnected(index)) {
            if (IsCableType(e.deviceType))
                SwitchConnection(index);  // on to the receiver
        } else if (device) {
            DeviceLost(*device);
        }
    } else if (device) {
        // A companion removal stops only that side's reader; the command link stays as it is.
        device->StopReader(IsReceiverType(e.deviceType));
    }
    view_.RefreshList();
}

void DeviceManager::SwitchConnection(int index) {
    CZentrelUSBDevice* device = DeviceOf(index);
    if (!device)
        return;
    const DeviceIdentity& e = list_[static_cast<size_t>(index)];
    const DeviceIdentity& partner = list_[e.partnerIndex];
    // The direction follows the device's state: a device now on the receiver goes to the cable at
    // this entry's path, one on cable goes to the partner's receiver path.
    const bool toCable = device->ThroughReceiver();
    const std::string path = toCable ? e.path : partner.path;
    DeviceLink& link = device->CommandLink();
    bool opened;
    {
        std::lock_guard io(link.IoLock());
        // The link is marked closed under the I/O lock before the interface reopens, so no
        // transfer uses it halfway through the switch.
        link.SetOpened(false);
        HidInterface& hid = toCable ? link.WiredInterface() : link.ReceiverInterface();
        hid.Close();
        opened = hid.Open(path, true, true, true, false);
        if (opened) {
            link.SetOpened(true);
            device->SetThroughReceiver(!toCable);
        }
    }
    if (!opened) {  // the link stays closed: the device is not reachable either way
        view_.ShowEntry(*device, false);
        return;
    }
    if (!toCable) {
        link.SetConnection(kConnectionReceiver);
        // A wireless device is asked until QueryWireless succeeds or 26 tries pass, and its status
        // block is read whatever the outcome.
        if (device->Wireless()) {
            for (int n = 0; n < kWirelessQueries; ++n) {
                if (QueryWireless(link))
                    break;
                sleep_(kWirelessQueryPauseMs);
                // The failure trace is skipped after the last try.
                if (n < kWirelessQueries - 1)
                    DebugTrace("获取2.4G模式失败");
            }
            DebugTrace("获取2");
            device->ReadStatusBlock();
        }
        // Through the receiver, a 2 s timer keeps checking whether the device is still there.
        view_.ArmTimer(*device, kTimerWirelessStatus, 2000);
        view_.ConnectionSwitched(*device);
    } else {
        // Back on cable, the device is read again after 500 ms, as after a first opening.
        link.SetConnection(kConnectionCable);
        view_.ArmTimer(*device, kTimerRead, 500);
        view_.SwitchedToCable(*device);
        if (device->Wireless())
            device->ReadStatusBlock();
        view_.ConnectionSwitched(*device);
    }
}
