/*
 * Builds simulated devices and their receivers on the virtual HID bus. A SimulatedDevice owns a
 * SimFirmware, which it shares by pointer with the command port of its cable and of any
 * SimulatedReceiver, so frames written to either interface reach the same firmware. On Plug,
 * SimConnection adds a command node to VirtualHidBus::Instance(), plus a companion node for every
 * kind except the headset, and on Unplug it removes them; a mutex guards the two node ids. The
 * radio flag is shared the same way, so the receiver answers for the device only while the flag is
 * set.
 */
#include "sim/sim_device.h"

#include "link/hid_path.h"
#include "sim/sim_descriptors.h"

uint16_t SimVendorId(SimKind kind) {
    return kind == SimKind::Headset ? kSimHeadsetVendor : kSimVendor;
}

uint16_t SimCableProductId(SimKind kind) {
    switch (kind) {
        case SimKind::Mouse:
            return 0x226E;
        case SimKind::Keyboard:
            return 0x0000;
        case SimKind::MousePad:
            return 0x1004;
        case SimKind::Headset:
            return 0x1630;
    }
    // Reached only for a value outside the four kinds.
    return 0;
}

uint16_t SimReceiverProductId(SimKind kind) {
    return kind == SimKind::Mouse ? 0x226F : 0x0000;
}

bool SimHasReceiver(SimKind kind) {
    return kind == SimKind::Mouse || kind == SimKind::Keyboard;
}

SimConnection::SimConnection(SimKind kind, uint16_t vendor, uint16_t product,
                             std::shared_ptr<SimCommandPort> port)
    : kind_(kind), vendor_(vendor), product_(product), port_(std::move(port)) {}

SimConnection::~SimConnection() {
    // The port is detached before the nodes are removed from the bus.
    port_->Detach();
    Unplug();
}

bool SimConnection::Plug(uint16_t version) {
    std::lock_guard lock(mutex_);
    // A second Plug while already plugged keeps the existing nodes and still reports success.
    if (commandId_ != 0)
        return true;
    VirtualHidBus& bus = VirtualHidBus::Instance();
    VirtualHidSpec command{vendor_, product_, version, SimCommandInterface(kind_),
                           SimCommandNodeDescriptor(kind_)};
    commandId_ = bus.Add(command, port_);
    // Only the command node is given the port. The companion node is added without one and carries
    // the input reports of SendCompanionEvent.
    if (kind_ != SimKind::Headset) {
        VirtualHidSpec companion{vendor_, product_, version, 0, SimCompanionNodeDescriptor(kind_)};
        companionId_ = bus.Add(companion, nullptr);
    }
    return true;
}

void SimConnection::Unplug() {
    std::lock_guard lock(mutex_);
    VirtualHidBus& bus = VirtualHidBus::Instance();
    if (commandId_ != 0)
        bus.Remove(commandId_);
    if (companionId_ != 0)
        bus.Remove(companionId_);
    // Both ids go back to 0, which Plugged, the id getters and the path methods all read as
    // unplugged.
    commandId_ = companionId_ = 0;
}

bool SimConnection::Plugged() const {
    std::lock_guard lock(mutex_);
    return commandId_ != 0;
}

uint32_t SimConnection::CommandId() const {
    std::lock_guard lock(mutex_);
    return commandId_;
}

uint32_t SimConnection::CompanionId() const {
    std::lock_guard lock(mutex_);
    return companionId_;
}

std::string SimConnection::CommandPath() const {
    // CommandId takes the lock itself, so the id is read once and then used outside the lock.
    const uint32_t id = CommandId();
    if (id == 0)
        return {};
    return MakeHidPath(VirtualHidBus::NodeName(id), vendor_, product_, SimCommandInterface(kind_),
                       SimCommandCollection(kind_));
}

std::string SimConnection::CompanionPath() const {
    const uint32_t id = CompanionId();
    if (id == 0)
        return {};
    return MakeHidPath(VirtualHidBus::NodeName(id), vendor_, product_, 0,
                       SimCompanionCollection(kind_));
}

bool SimConnection::SendCompanionEvent(uint16_t code) {
    const uint32_t id = CompanionId();
    if (id == 0)
        return false;
    // The companion report id, then the 16-bit code low byte first: 0x1234 is sent as the id,
    // 0x34, 0x12.
    const uint8_t report[3] = {kSimCompanionReportId, static_cast<uint8_t>(code & 0xFF),
                               static_cast<uint8_t>(code >> 8)};
    return VirtualHidBus::Instance().SendInput(id, report, sizeof report);
}

SimulatedDevice::SimulatedDevice(SimKind kind, const SimOptions& options)
    : kind_(kind), firmware_(std::make_shared<SimFirmware>(kind, options)) {
    // Each handler holds its own copy of the firmware pointer, so the firmware lives as long as
    // any copy of these handlers.
    std::shared_ptr<SimFirmware> fw = firmware_;
    auto port = std::make_shared<SimCommandPort>(
        [fw](const uint8_t* frame, size_t length) { return fw->Handle(frame, length); },
        [fw](const uint8_t* report, size_t length) { return fw->TakeLightReport(report, length); });
    cable_ =
        std::make_unique<SimConnection>(kind, SimVendorId(kind), SimCableProductId(kind), port);
    port->SetUnplugHandler([this] { cable_->Unplug(); });
}

SimulatedDevice::~SimulatedDevice() {
    // Destroying the connection detaches its port and removes its nodes from the bus.
    cable_.reset();
}

bool SimulatedDevice::PlugCable() {
    // The cable's nodes report the version stored in the firmware's memory.
    return cable_->Plug(firmware_->Memory().firmwareVersion);
}

void SimulatedDevice::UnplugCable() {
    cable_->Unplug();
}

bool SimulatedDevice::SendEvent(uint16_t code, SimulatedReceiver* receiver) {
    // The cable is used whenever it is plugged. The receiver is tried only without the cable, and
    // only when it is plugged and the radio flag is set.
    if (cable_->Plugged())
        return cable_->SendCompanionEvent(code);
    if (receiver && receiver->Plugged() && *radioReachable_)
        return receiver->Connection().SendCompanionEvent(code);
    return false;
}

uint16_t SimulatedDevice::PressProfileButton(SimulatedReceiver* receiver) {
    const uint16_t code = firmware_->PressProfileButton();
    // The profile changes even when no path carries the event. The send result is dropped and the
    // code is returned.
    SendEvent(code, receiver);
    return code;
}

SimulatedReceiver::SimulatedReceiver(SimulatedDevice& device) : device_(device) {
    std::shared_ptr<SimFirmware> fw = device.FirmwarePtr();
    std::shared_ptr<std::atomic<bool>> reachable = device.RadioFlag();
    auto port =
        std::make_shared<SimCommandPort>([fw, reachable](const uint8_t* frame, size_t length) {
            // The reply starts with 4 and copies bytes 3 to 6 of the frame, so the command byte is
            // echoed back.
            SimFrame reply{};
            reply[0] = 4;
            std::copy_n(frame + 3, 4, reply.begin() + 3);
            if (frame[3] == 0xAA) {  // the receiver's own question: is the device there?
                reply[8] = *reachable ? 0xFF : 0x00;
                return reply;
            }
            // While the device is unreachable, byte 3 becomes 0xAA and the firmware is never
            // called, so device memory is not touched.
            if (!*reachable) {
                reply[3] = 0xAA;
                return reply;
            }
            return fw->Handle(frame, length);
        });
    const SimKind kind = device.Kind();
    connection_ =
        std::make_unique<SimConnection>(kind, SimVendorId(kind), SimReceiverProductId(kind), port);
    port->SetUnplugHandler([this] { connection_->Unplug(); });
}

SimulatedReceiver::~SimulatedReceiver() {
    connection_.reset();
}

bool SimulatedReceiver::Plug() {
    // The receiver's nodes always report version 0x0100, whatever the device's firmware version.
    return connection_->Plug(0x0100);
}

void SimulatedReceiver::Unplug() {
    connection_->Unplug();
}
