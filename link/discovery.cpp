/*
 * Matches enumerated HID paths against the supported-interface table, claims free entries of the
 * working list and frees entries whose path has disappeared, reporting each change to the sink. A
 * path is first screened by the vendor, product, interface and collection numbers parsed from it.
 * It is then opened briefly to read usage page and usage, and claimed for the first free entry
 * matching all six. The background thread repeats the pass on hot-plug changes or by polling, and
 * backs off while an interface keeps failing to open.
 */
#include "link/discovery.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <algorithm>
#include <chrono>

#include "link/debug_trace.h"
#include "link/hid_path.h"
#include "link/supported_devices.h"

namespace {

// An interface that would not open (its permissions may come a moment after the
// node) is tried again after 0.5 s, then less and less often while it keeps failing.
constexpr int kFirstRetryMs = 500;
// Retry waits double from 500 ms and stop at this cap: 500, 1000, 2000, 4000, 8000, 16000, then
// 30000.
constexpr int kLastRetryMs = 30000;

bool Free(const DeviceIdentity& e) {
    return e.inUse == 0 && e.path.empty();
}

}  // namespace

Discovery::Discovery(DiscoverySink& sink) : sink_(sink), list_(MakeInterfaceList()) {}

Discovery::~Discovery() {
    Stop();
}

bool Discovery::AnyEntryFree() const {
    for (const DeviceIdentity& e : list_)
        if (Free(e))
            return true;
    return false;
}

bool Discovery::Claimed(const std::string& path) const {
    for (const DeviceIdentity& e : list_)
        if (e.inUse && e.path == path)
            return true;
    return false;
}

bool Discovery::ClaimNewInterfaces() {
    if (!enumerator_.Enumerate())
        return false;
    // Counts only passes whose enumeration succeeded; the failure flag is reset here so it
    // reflects only this pass's opens.
    ++enumerations_;
    probeFailed_ = false;
    // What the pass saw, for the debug output: lets a user tell an interface
    // that cannot be opened (permissions) from one that is not there.
    int listed = 0, matched = 0, claimed = 0, refused = 0, firstError = 0, denied = 0;
    std::string firstRefused;
    while (const char* p = enumerator_.NextPath()) {
        ++listed;
        const std::string path = p;
        // An interface already claimed for one entry is not claimed for another.
        if (Claimed(path))
            continue;
        DeviceIdentity probe;
        probe.vendorId = HidPathNumber(path, "vid_");
        probe.productId = HidPathNumber(path, "pid_");
        probe.interfaceNumber = HidPathNumber(path, "&mi_");
        probe.collectionNumber = HidPathNumber(path, "&col");
        // Generic so the same test applies to both table rows and list entries.
        auto sameFour = [&](const auto& e) {
            return e.vendorId == probe.vendorId && e.productId == probe.productId &&
                   e.collectionNumber == probe.collectionNumber &&
                   e.interfaceNumber == probe.interfaceNumber;
        };
        bool rowMatches = false, entryFree = false;
        for (const InterfaceRow& r : kInterfaceTable)
            rowMatches = rowMatches || sameFour(r);
        for (const DeviceIdentity& e : list_)
            entryFree = entryFree || (sameFour(e) && Free(e));
        // Both checks come before any open, so unsupported or fully claimed interfaces are never
        // opened.
        if (!rowMatches || !entryFree)
            continue;
        ++matched;

        if (!probe_.Open(path, true, false, true, false)) {
            const int error = errno;
            probeFailed_ = true;  // no permission yet, or gone again: a later pass tries again
            if (error == EACCES || error == EPERM)
                ++denied;
            // Post-increment: only the first failure of the pass is kept for the trace line.
            if (refused++ == 0) {
                firstRefused = path;
                firstError = error;
            }
            continue;
        }
        // Vendor and product read from the opened device replace the parsed values, and sameSix
        // compares those.
        probe.vendorId = probe_.VendorId();
        probe.productId = probe_.ProductId();
        probe.usagePage = probe_.UsagePage();
        probe.usage = probe_.Usage();
        probe_.Close();
        auto sameSix = [&](const auto& e) {
            return sameFour(e) && e.usagePage == probe.usagePage && e.usage == probe.usage;
        };
        for (size_t i = 0; i < list_.size(); ++i) {
            DeviceIdentity& e = list_[i];
            if (!sameSix(e) || !Free(e))
                continue;
            e.inUse = 1;
            e.path = path;
            ++claimed;
            // The index passed is the entry's position in the list; break keeps one path from
            // claiming two entries.
            sink_.InterfaceArrived(static_cast<int>(i));
            break;
        }
    }
    enumerator_.FreePaths();
    // The sink hears the count only when it differs from the last one told, starting from 0.
    if (denied != accessRefused_) {
        accessRefused_ = denied;
        sink_.AccessRefused(denied);
    }
    // Before the first pass is reported the line is always written, so the first pass shows even
    // when nothing matched.
    if (DebugTraceEnabled() && (matched > 0 || !firstPassReported_)) {
        std::string line = "discovery pass: " + std::to_string(listed) + " interfaces, " +
                           std::to_string(matched) + " supported and free, " +
                           std::to_string(claimed) + " claimed, " + std::to_string(refused) +
                           " could not be opened";
        if (refused > 0)
            line += " (" + firstRefused + ": " + std::strerror(firstError) + ")";
        DebugTrace(line);
    }
    return true;
}

void Discovery::CheckPresence() {
    for (size_t i = 0; i < list_.size(); ++i) {
        DeviceIdentity& e = list_[i];
        if (!e.inUse || HidPathPresent(e.path))
            continue;
        e.inUse = 0;
        e.path.clear();
        sink_.InterfaceRemoved(static_cast<int>(i));
    }
}

bool Discovery::RunPass() {
    if (AnyEntryFree() && !ClaimNewInterfaces())
        return false;
    // FirstPassDone fires once, after claiming but before gone interfaces are freed.
    if (!firstPassReported_) {
        firstPassReported_ = true;
        sink_.FirstPassDone();
    }
    CheckPresence();
    return true;
}

void Discovery::Start() {
    // A thread that ended on an enumeration failure stays joinable, so Start does nothing until
    // Stop has joined it.
    if (thread_.joinable())
        return;
    exit_ = false;
    running_ = true;
    thread_ = std::thread([this] { ThreadMain(); });
}

void Discovery::Stop() {
    if (!thread_.joinable())
        return;
    exit_ = true;
    // Wakes a monitor wait so the thread sees exit_ without waiting out its timeout.
    monitor_.Wake();
    thread_.join();
}

void Discovery::ThreadMain() {
    for (;;) {
        if (exit_) {
            DebugTrace("抓取设备线程设定退出");
            break;
        }
        if (!RunPass()) {
            DebugTrace("抓取设备线程：无法列出设备，线程结束");
            break;
        }
        int wait = -1;  // with a monitor, nothing happens until something changes
        if (!monitor_.Watching())
            wait = pollMs_;
        if (probeFailed_) {
            retryMs_ = retryMs_ == 0 ? kFirstRetryMs : std::min(retryMs_ * 2, kLastRetryMs);
            // Example: without a monitor, poll 100 ms and retry 500 ms wait 100 ms; with a monitor
            // the wait is 500 ms instead of unbounded.
            wait = wait < 0 ? retryMs_ : std::min(wait, retryMs_);
        } else {
            retryMs_ = 0;
        }
        const HotplugMonitor::Result result = monitor_.Wait(wait);
        // A change resets the backoff, so a fresh failure after it starts again from 500 ms.
        if (result == HotplugMonitor::Result::Changed)
            retryMs_ = 0;
        if (result == HotplugMonitor::Result::Failed && !exit_) {
            // The monitor broke: fall back to polling.
            std::this_thread::sleep_for(std::chrono::milliseconds(pollMs_));
        }
    }
    running_ = false;
}
