/*
 * Reads key and mouse-button events from evdev device nodes on a worker thread and hands them to a
 * sink as set-1 keys or button bits. Start opens the keyboards first and then the mice, so one
 * count splits fds_ into the two kinds. It also creates an eventfd that Stop writes to in order to
 * wake the thread. When grabbing is asked for and a uinput device could be made, it grabs the
 * keyboards. Run polls the eventfd and every device, drops auto-repeat, passes lock keys on
 * through uinput while grabbed, and releases the grabs at the deadline or on exit. Stop wakes and
 * joins the thread and closes every descriptor; Start and the destructor both call it first.
 */
#include "hook/evdev_key_reader.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Bits per word of the arrays EVIOCGBIT fills, one bit per event code.
constexpr size_t kLongBits = sizeof(unsigned long) * 8;

bool TestBit(const std::vector<unsigned long>& bits, unsigned bit) {
    // Word bit / kLongBits, bit bit % kLongBits: with 64-bit longs, KEY_A (30) is word 0, bit 30.
    return (bits[bit / kLongBits] >> (bit % kLongBits)) & 1UL;
}

// A keyboard has the letter keys (mice and power buttons have EV_KEY too).
bool IsKeyboard(int fd) {
    // One bit for every code from 0 to KEY_MAX.
    std::vector<unsigned long> keys(KEY_MAX / kLongBits + 1);
    const int n =
        ioctl(fd, EVIOCGBIT(EV_KEY, static_cast<unsigned>(keys.size() * sizeof(unsigned long))),
              keys.data());
    // A failed ioctl returns -1, so the device is not counted as a keyboard.
    return n > 0 && TestBit(keys, KEY_A) && TestBit(keys, KEY_Z) && TestBit(keys, KEY_SPACE);
}

bool IsMouse(int fd) {
    std::vector<unsigned long> keys(KEY_MAX / kLongBits + 1);
    const int n =
        ioctl(fd, EVIOCGBIT(EV_KEY, static_cast<unsigned>(keys.size() * sizeof(unsigned long))),
              keys.data());
    // Any device reporting BTN_LEFT counts, so a keyboard with a pointer is listed here too; Start
    // reads it only once.
    return n > 0 && TestBit(keys, BTN_LEFT);
}

// Event nodes this user can open for reading that pass `kind`; a folder that cannot be opened
// gives an empty list, because the error_code overload does not throw on opening.
std::vector<std::string> ReadableDevices(const std::string& folder, bool (*kind)(int)) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 is a prefix test: only names starting with "event".
        if (name.rfind("event", 0) != 0)
            continue;
        // The descriptor only serves for the capability query and is closed at once.
        const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (kind(fd))
            out.push_back(entry.path().string());
        close(fd);
    }
    // Directory order is unspecified; sorting fixes it, as strings, so "event10" comes before
    // "event2".
    std::sort(out.begin(), out.end());
    return out;
}

// A uinput keyboard with the three lock keys, for passing them on while the
// real keyboards are grabbed. -1 when /dev/uinput cannot be used.
int OpenLockKeyPassage() {
    // Needs write access; -1 makes Start skip grabbing entirely.
    const int fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Each ioctl runs only while ok is still true, so the first failure stops the chain.
    bool ok = ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0 && ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0;
    for (int code : {KEY_CAPSLOCK, KEY_NUMLOCK, KEY_SCROLLLOCK})
        ok = ok && ioctl(fd, UI_SET_KEYBIT, code) == 0;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    // setup is zero-initialized and at most size-1 bytes are copied, so the name stays terminated.
    std::strncpy(setup.name, "r730cfg lock keys", UINPUT_MAX_NAME_SIZE - 1);
    // The device must be set up before UI_DEV_CREATE, hence the order.
    ok = ok && ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ioctl(fd, UI_DEV_CREATE) == 0;
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Joins the thread before the members it uses are destroyed.
EvdevKeyReader::~EvdevKeyReader() {
    Stop();
}

// 0 means "not a mouse button"; Run uses that to tell buttons from keys.
uint8_t MouseButtonBit(uint16_t evdevCode) {
    switch (evdevCode) {
        case BTN_LEFT:
            return 0x01;
        case BTN_RIGHT:
            return 0x02;
        case BTN_MIDDLE:
            return 0x04;
        case BTN_SIDE:
            return 0x08;
        case BTN_EXTRA:
            return 0x10;
        default:
            return 0;
    }
}

std::vector<std::string> EvdevKeyReader::ReadableKeyboards(const std::string& folder) {
    return ReadableDevices(folder, IsKeyboard);
}

std::vector<std::string> EvdevKeyReader::ReadableMice(const std::string& folder) {
    return ReadableDevices(folder, IsMouse);
}

int EvdevKeyReader::Start(const std::vector<std::string>& paths, KeySink sink, bool grab,
                          std::chrono::milliseconds grabLimit) {
    // The keyboards-only form: no mice.
    return Start(paths, {}, std::move(sink), grab, grabLimit);
}

int EvdevKeyReader::Start(const std::vector<std::string>& keyboards,
                          const std::vector<std::string>& mice, KeySink sink, bool grab,
                          std::chrono::milliseconds grabLimit) {
    // Joins any earlier thread and closes its descriptors, so Start can be called again.
    Stop();
    // Paths that fail to open are skipped without an error.
    for (const std::string& path : keyboards) {
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            fds_.push_back(fd);
    }
    // Counts opened keyboards, so the first keyboardFds_ entries are keyboards even when some
    // paths failed.
    keyboardFds_ = fds_.size();
    for (const std::string& path : mice) {
        // A device that is both (a keyboard with a pointer) is read once.
        if (std::find(keyboards.begin(), keyboards.end(), path) != keyboards.end())
            continue;
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            fds_.push_back(fd);
    }
    // ENODEV only when no keyboard and no mouse could be opened.
    if (fds_.empty())
        return ENODEV;
    // Stop writes to this to wake the thread's poll.
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
        // Saved before close can overwrite errno.
        const int error = errno;
        for (int fd : fds_)
            close(fd);
        fds_.clear();
        return error;
    }
    if (grab) {
        // Without the uinput device the lock keys could not be passed on, so nothing is grabbed.
        uinputFd_ = OpenLockKeyPassage();
        if (uinputFd_ >= 0)
            for (size_t i = 0; i < keyboardFds_; ++i)
                if (ioctl(fds_[i], EVIOCGRAB, 1) == 0)
                    ++grabbed_;
    }
    sink_ = std::move(sink);
    // Absolute deadline, taken before the thread starts; with the default it is 30 s from now.
    const auto grabEnd = std::chrono::steady_clock::now() + grabLimit;
    // The thread uses `this`; Stop joins it before the members go away.
    thread_ = std::thread([this, grabEnd] { Run(grabEnd); });
    return 0;
}

void EvdevKeyReader::ReleaseGrabs() {
    // Nothing grabbed: this also makes Stop's call after Run's own release cheap.
    if (grabbed_.load() == 0)
        return;
    for (int fd : fds_)
        ioctl(fd, EVIOCGRAB, 0);  // fails harmlessly on one that was not grabbed
    // Zero ends Run's deadline timeout and the passing on of lock keys.
    grabbed_ = 0;
}

void EvdevKeyReader::PassOnLockKey(uint16_t code, int value) {
    if (uinputFd_ < 0)
        return;
    // A key event followed by SYN_REPORT, so that readers of the virtual device see a complete
    // report.
    input_event events[2]{};
    events[0].type = EV_KEY;
    events[0].code = code;
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    if (write(uinputFd_, events, sizeof events) < 0) {
        // Nothing more can be done for this key; the next one tries again.
    }
}

void EvdevKeyReader::Run(std::chrono::steady_clock::time_point grabEnd) {
    std::vector<pollfd> polls;
    // Slot 0 is the stop eventfd; slot i holds fds_[i-1].
    polls.push_back({stopFd_, POLLIN, 0});
    for (int fd : fds_)
        polls.push_back({fd, POLLIN, 0});
    for (;;) {
        // -1 waits with no timeout; a timeout is used only while grabs are held.
        int timeout = -1;
        if (grabbed_.load() > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                grabEnd - std::chrono::steady_clock::now());
            // Deadline passed: release now; timeout stays -1 from then on.
            if (left.count() <= 0) {
                ReleaseGrabs();
            } else {
                // Clamped to fit an int: 30000 ms passes unchanged, while a huge limit is capped
                // and recomputed on each wakeup.
                timeout = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
            }
        }
        const int n = poll(polls.data(), polls.size(), timeout);
        // EINTR only repeats the loop; any other poll error ends the thread.
        if (n < 0 && errno != EINTR)
            break;
        // A stop request wins over pending device events.
        if (polls[0].revents & POLLIN)
            break;
        bool anyOpen = false;
        for (size_t i = 1; i < polls.size(); ++i) {
            if (polls[i].fd < 0)
                continue;
            if (polls[i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                polls[i].fd = -1;  // unplugged: its grab went with it
                continue;
            }
            // Set for every device still polled, whether or not it has data now.
            anyOpen = true;
            if (!(polls[i].revents & POLLIN))
                continue;
            // Up to 64 events per read; more stay queued for the next poll.
            input_event events[64];
            const ssize_t got = read(polls[i].fd, events, sizeof events);
            if (got <= 0) {
                // End of file (not an event device) or an error: nothing more comes.
                if (got == 0 || (errno != EAGAIN && errno != EINTR))
                    polls[i].fd = -1;
                continue;
            }
            // Only whole input_event records are handled.
            for (size_t e = 0; e < static_cast<size_t>(got) / sizeof(input_event); ++e) {
                const input_event& ev = events[e];
                // value 1 is a press, 0 a release, 2 an auto-repeat.
                if (ev.type != EV_KEY || ev.value == 2)
                    continue;  // not a key, or auto-repeat
                // Buttons are checked first; they have no set-1 key, so `key` is left default.
                if (const uint8_t button = MouseButtonBit(ev.code)) {
                    if (sink_)
                        sink_(EvdevKey{ev.code, {}, ev.value == 1, button});
                    continue;
                }
                // Lock keys never reach the sink; they are forwarded only while grabbed, since
                // ungrabbed the system gets them directly.
                if (IsLockKey(ev.code)) {
                    if (grabbed_.load() > 0)
                        PassOnLockKey(ev.code, ev.value);
                    continue;  // the lock keys stay with the system
                }
                // Codes with no set-1 key (media keys and the like) are dropped.
                const auto key = SetOneFromEvdev(ev.code);
                if (key && sink_)
                    sink_(EvdevKey{ev.code, *key, ev.value == 1});
            }
        }
        // Every device is gone: nothing more can arrive.
        if (!anyOpen)
            break;
    }
    // Every exit from the loop ends the grabs.
    ReleaseGrabs();
}

void EvdevKeyReader::Stop() {
    // Joinable only after a successful Start.
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Writing 1 makes stopFd_ readable, which wakes poll in Run.
        if (write(stopFd_, &one, sizeof one) < 0) {
            // An eventfd write fails only on overflow; the thread wakes anyway.
        }
        thread_.join();
    }
    // After the join, Run no longer touches grabbed_, so this cannot race with it.
    ReleaseGrabs();
    for (int fd : fds_)
        close(fd);
    fds_.clear();
    keyboardFds_ = 0;
    if (stopFd_ >= 0)
        close(stopFd_);
    stopFd_ = -1;
    if (uinputFd_ >= 0) {
        // The virtual device is removed before its descriptor closes.
        ioctl(uinputFd_, UI_DEV_DESTROY);
        close(uinputFd_);
    }
    uinputFd_ = -1;
    // Drops the sink and whatever it captured.
    sink_ = nullptr;
}
