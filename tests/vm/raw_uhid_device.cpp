/*
 * Drives a kernel HID device from user space through /dev/uhid. Create opens the character device
 * and sends a UHID_CREATE2 event carrying the ids and descriptor. SendInput and NextOutput then
 * exchange UHID_INPUT2 and UHID_OUTPUT events on that same descriptor, and Destroy sends
 * UHID_DESTROY and closes it. Every method works through fd_, which is -1 whenever no device
 * exists, so each one returns false before Create or after Destroy.
 */
#include "tests/vm/raw_uhid_device.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// uhid takes each event in one write, so anything short of the whole struct counts as failure;
// only EINTR is retried.
bool WriteEvent(int fd, const uhid_event& ev) {
    for (;;) {
        const ssize_t n = write(fd, &ev, sizeof ev);
        if (n == static_cast<ssize_t>(sizeof ev))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Zeroing the event leaves the copied name and phys strings terminated and every field the caller
// does not set at zero.
std::unique_ptr<uhid_event> NewEvent(uint32_t type) {
    auto ev = std::make_unique<uhid_event>();
    std::memset(ev.get(), 0, sizeof *ev);
    ev->type = type;
    return ev;
}

}  // namespace

RawUhidDevice::~RawUhidDevice() {
    Destroy();
}

bool RawUhidDevice::Create(uint16_t vendorId, uint16_t productId,
                           const std::vector<uint8_t>& descriptor) {
    // A second Create while open is refused, and so is a descriptor larger than
    // HID_MAX_DESCRIPTOR_SIZE, which rd_data cannot hold.
    if (fd_ >= 0 || descriptor.size() > HID_MAX_DESCRIPTOR_SIZE)
        return false;
    fd_ = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    auto ev = NewEvent(UHID_CREATE2);
    uhid_create2_req& c = ev->u.create2;
    std::strncpy(reinterpret_cast<char*>(c.name), "raw uhid test device", sizeof c.name - 1);
    std::strncpy(reinterpret_cast<char*>(c.phys), "raw-uhid/input0", sizeof c.phys - 1);
    c.rd_size = static_cast<uint16_t>(descriptor.size());
    c.bus = BUS_USB;
    c.vendor = vendorId;
    c.product = productId;
    std::memcpy(c.rd_data, descriptor.data(), descriptor.size());
    if (WriteEvent(fd_, *ev))
        return true;
    // On a failed create the descriptor is closed and fd_ reset, so Create can be tried again.
    close(fd_);
    fd_ = -1;
    return false;
}

bool RawUhidDevice::SendInput(const std::vector<uint8_t>& report) {
    // Reports over UHID_DATA_MAX would not fit in input2.data and are refused before any copy.
    if (fd_ < 0 || report.size() > UHID_DATA_MAX)
        return false;
    auto ev = NewEvent(UHID_INPUT2);
    ev->u.input2.size = static_cast<uint16_t>(report.size());
    std::memcpy(ev->u.input2.data, report.data(), report.size());
    return WriteEvent(fd_, *ev);
}

bool RawUhidDevice::NextOutput(std::vector<uint8_t>& report, int timeoutMs) {
    if (fd_ < 0)
        return false;
    auto ev = NewEvent(0);
    // An EINTR from poll restarts the wait with the full timeout, and so does each skipped
    // non-output event, so the total wait can exceed timeoutMs.
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        const ssize_t n = read(fd_, ev.get(), sizeof *ev);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (ev->type != UHID_OUTPUT)
            continue;  // start, open, close: not reports
        report.assign(ev->u.output.data, ev->u.output.data + ev->u.output.size);
        return true;
    }
}

// fd_ is reset even when the destroy event or close fails, so a second call, including the one
// from the destructor, returns false.
bool RawUhidDevice::Destroy() {
    if (fd_ < 0)
        return false;
    auto ev = NewEvent(UHID_DESTROY);
    const bool destroyed = WriteEvent(fd_, *ev);
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    return destroyed && closed;
}
