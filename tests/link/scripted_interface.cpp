/*
 * Provides a scripted HID test device. ScriptedNode registers a node on the VirtualHidBus
 * singleton with the shared descriptor and a ScriptedResponder that it also keeps. Each output
 * report reaching OnOutputReport is copied, logged under the mutex with its arrival index, and
 * passed to the handler. When the handler accepts the write, its input reports go back out on the
 * same node id. ReplyTo and ReplyWithCommand build 64-byte report-id-4 replies for handlers to
 * return.
 */
#include "tests/link/scripted_interface.h"

#include <algorithm>

#include "link/hid_path.h"

// The function-local static is built once on first call, and every node gets a reference to that
// same descriptor.
const Bytes& CommandNodeDescriptor() {
    static const Bytes descriptor = {
        // Consumer control, report id 3: one 16-bit usage.
        0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x19, 0x00,
        0x2A, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0,
        // Vendor command collection, report id 4: 63 data bytes each way.
        0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF,
        0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x09, 0x01, 0x95, 0x3F, 0x91, 0x02, 0xC0};
    return descriptor;
}

VirtualWriteResult ScriptedResponder::OnOutputReport(uint32_t id, const uint8_t* report,
                                                     size_t length) {
    Bytes request(report, report + length);
    size_t index;
    {
        // The index is the request's position in the log, so the first write gets 0. The lock is
        // released before the handler runs, so a handler may call Received() without deadlocking
        // on the non-recursive mutex.
        std::lock_guard lock(mutex_);
        index = received_.size();
        received_.push_back(request);
    }
    ScriptedAnswer answer = handler_(request, index);
    // Any result other than Accepted drops the scripted inputs, so a refused write produces no
    // replies.
    if (answer.write == VirtualWriteResult::Accepted) {
        for (const Bytes& input : answer.inputs)
            VirtualHidBus::Instance().SendInput(id, input.data(), input.size());
    }
    return answer.write;
}

std::vector<Bytes> ScriptedResponder::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

ScriptedNode::ScriptedNode(ScriptedResponder::Handler handler, uint16_t vendor, uint16_t product,
                           uint16_t interfaceNumber)
    : responder_(std::make_shared<ScriptedResponder>(std::move(handler))),
      vendor_(vendor),
      product_(product),
      interfaceNumber_(interfaceNumber) {
    VirtualHidSpec setup;
    setup.vendorId = vendor;
    setup.productId = product;
    setup.versionNumber = 0x0126;
    setup.interfaceNumber = interfaceNumber;
    setup.reportDescriptor = CommandNodeDescriptor();
    // The responder is shared with the bus, which can therefore reach it while the node exists.
    id_ = VirtualHidBus::Instance().Add(setup, responder_);
}

ScriptedNode::~ScriptedNode() {
    Unplug();
}

// plugged_ keeps the destructor from removing the node a second time after an explicit Unplug().
void ScriptedNode::Unplug() {
    if (plugged_)
        VirtualHidBus::Instance().Remove(id_);
    plugged_ = false;
}

std::string ScriptedNode::CommandPath() const {
    return MakeHidPath(VirtualHidBus::NodeName(id_), vendor_, product_, interfaceNumber_, 2);
}

std::string ScriptedNode::ConsumerPath() const {
    return MakeHidPath(VirtualHidBus::NodeName(id_), vendor_, product_, interfaceNumber_, 1);
}

// Byte 0 is report id 4, byte 3 is the request's command byte (0 when the request has fewer than 4
// bytes), and byte 7 is the status. The payload starts at byte 8 and is cut to 56 bytes so it ends
// at byte 63; a 60-byte payload loses its last 4 bytes.
Bytes ReplyTo(const Bytes& request, uint8_t status, const Bytes& payload) {
    Bytes reply(64, 0);
    reply[0] = 4;
    reply[3] = request.size() > 3 ? request[3] : 0;
    reply[7] = status;
    std::copy_n(payload.begin(), std::min<size_t>(payload.size(), 56), reply.begin() + 8);
    return reply;
}

Bytes ReplyWithCommand(uint8_t command) {
    Bytes reply(64, 0);
    reply[0] = 4;
    reply[3] = command;
    return reply;
}
