/*
 * Simulates HID devices inside the process as a bus of virtual interfaces. Add registers an
 * Interface and learns its input report lengths from the descriptor. Open gives a VirtualHandle
 * that shares that Interface. SendInput filters each report the way hidraw would and queues it on
 * every reading handle; Write passes output reports to the interface's responder, one at a time.
 * Remove takes the interface off the bus and marks every live handle removed, which wakes blocked
 * reads and writes. The bus lock is always released before an interface's lock is taken; while
 * holding the interface lock, the code takes the handle's lock.
 */
#include "link/virtual_hid.h"

#include <cerrno>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>

#include "link/report_descriptor.h"

namespace {

// Declared ahead because Interface keeps weak pointers to handles before the class is defined.
class VirtualHandle;

}  // namespace

// Shared by the bus and every handle, so it outlives Remove for as long as a handle holds it.
struct VirtualHidBus::Interface {
    uint32_t id = 0;
    VirtualHidSpec setup;
    std::shared_ptr<VirtualHidResponder> responder;
    std::mutex responderMutex;  // one report at a time, as a device takes them
    std::mutex mutex;           // guards handles and removed
    // Weak, so a handle its owner has dropped expires here; SendInput prunes the expired entries.
    std::vector<std::weak_ptr<VirtualHandle>> handles;
    bool removed = false;
    // Read only by Open, so refusing opens leaves handles that are already open working.
    bool openRefused = false;
    // The input reports the descriptor declares: byte length after the id byte
    // by report id, -1 when undeclared. Without a readable descriptor every
    // report passes (`checked` false).
    bool checked = false;
    // When true, the first byte of each input report is its id and is not counted in inputLength.
    bool numbered = false;
    std::array<int32_t, 256> inputLength{};
};

namespace {

// One open of an interface. Its own mutex guards the queue and the cancel and removal flags, and
// its condition variable wakes both Read and a stalled Write.
class VirtualHandle final : public HidNode {
  public:
    VirtualHandle(std::shared_ptr<VirtualHidBus::Interface> iface, bool readAccess,
                  bool writeAccess)
        : iface_(std::move(iface)), readAccess_(readAccess), writeAccess_(writeAccess) {}

    // A negative timeout waits without limit; a timeout returns false with bytesRead 0.
    bool Read(uint8_t* buffer, size_t length, size_t* bytesRead, int timeoutMs) override {
        *bytesRead = 0;
        if (!readAccess_)
            return false;
        std::unique_lock lock(mutex_);
        auto ready = [this] { return cancelled_ || removed_ || !queue_.empty(); };
        if (timeoutMs < 0) {
            cv_.wait(lock, ready);
        } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
            return false;
        }
        // Cancel and removal win over queued reports, so reports still queued are lost; cancelled_
        // is never cleared, so every later Read fails too.
        if (cancelled_ || removed_)
            return false;
        const std::vector<uint8_t>& report = queue_.front();
        // A buffer shorter than the report gets only its first bytes, and the rest is discarded
        // with the report: a 64-byte report read into 8 bytes yields 8.
        const size_t n = std::min(length, report.size());
        std::copy_n(report.begin(), n, buffer);
        queue_.pop_front();
        *bytesRead = n;
        return true;
    }

    bool Write(const uint8_t* buffer, size_t length, size_t* bytesWritten, int timeoutMs) override {
        *bytesWritten = 0;
        // Length rules come first: a 1-byte or a 4097-byte write fails before the responder sees
        // it.
        if (!writeAccess_ || length < kVirtualMinWrite || length > kVirtualMaxReport)
            return false;
        if (Stopped())
            return false;
        VirtualWriteResult result = VirtualWriteResult::Accepted;
        // With no responder the result stays Accepted, so every write in range succeeds.
        if (iface_->responder) {
            // Serialises writes from all handles of the interface; Stopped is checked again after
            // the wait for this lock, since a removal or cancel may have come while another write
            // held it.
            std::lock_guard serial(iface_->responderMutex);
            if (Stopped())
                return false;
            result = iface_->responder->OnOutputReport(iface_->id, buffer, length);
        }
        // A stall always fails; it only decides how long the write blocks, until cancel, removal
        // or the timeout.
        if (result == VirtualWriteResult::Stalled) {
            std::unique_lock lock(mutex_);
            auto stopped = [this] { return cancelled_ || removed_; };
            if (timeoutMs < 0) {
                cv_.wait(lock, stopped);
            } else {
                cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), stopped);
            }
            return false;
        }
        if (result == VirtualWriteResult::Failed)
            return false;
        *bytesWritten = length;
        return true;
    }

    void Cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        cv_.notify_all();
    }

    uint16_t VendorId() const override { return iface_->setup.vendorId; }
    uint16_t ProductId() const override { return iface_->setup.productId; }
    uint16_t VersionNumber() const override { return iface_->setup.versionNumber; }
    const std::vector<uint8_t>& ReportDescriptor() const override {
        return iface_->setup.reportDescriptor;
    }
    bool Present() const override {
        std::lock_guard lock(mutex_);
        return !removed_;
    }

    bool WantsInput() const { return readAccess_; }

    // Called by SendInput with the interface lock held; once 63 reports wait, new ones are dropped
    // until Read takes one.
    void Push(const uint8_t* report, size_t length) {
        std::lock_guard lock(mutex_);
        if (removed_ || queue_.size() >= kVirtualQueueLimit)
            return;  // full: the newest is lost
        queue_.emplace_back(report, report + length);
        cv_.notify_all();
    }

    void MarkRemoved() {
        std::lock_guard lock(mutex_);
        removed_ = true;
        cv_.notify_all();
    }

  private:
    bool Stopped() const {
        std::lock_guard lock(mutex_);
        return cancelled_ || removed_;
    }

    const std::shared_ptr<VirtualHidBus::Interface> iface_;
    const bool readAccess_;
    const bool writeAccess_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::vector<uint8_t>> queue_;
    bool cancelled_ = false;
    bool removed_ = false;
};

// Every id starts at -1 (undeclared). On a parse failure checked stays false, and every report
// then passes.
void LearnInputReports(VirtualHidBus::Interface& iface) {
    iface.inputLength.fill(-1);
    const std::vector<uint8_t>& bytes = iface.setup.reportDescriptor;
    HidReportDescriptor descriptor;
    if (ParseReportDescriptor(bytes.data(), bytes.size(), descriptor) != kHidParseOk)
        return;
    std::array<uint64_t, 256> bits{};
    std::array<bool, 256> declared{};
    for (const HidTopCollection& c : descriptor.collections) {
        for (const HidField& f : c.fields) {
            if (f.type != HidReportType::Input)
                continue;
            declared[f.reportId] = true;
            // The furthest end bit over all input fields of an id: a field at bitOffset 16 with
            // reportSize 1 and reportCount 5 ends at bit 21.
            bits[f.reportId] =
                std::max(bits[f.reportId], f.bitOffset + uint64_t{f.reportSize} * f.reportCount);
        }
    }
    for (size_t id = 0; id < bits.size(); ++id)
        if (declared[id])
            iface.inputLength[id] = static_cast<int32_t>((bits[id] + 7) / 8);
    iface.numbered = descriptor.usesReportIds;
    iface.checked = true;
}

// The kernel hands a report to hidraw only when its id names an input report
// and it carries at least that report's bytes.
bool HidrawWouldDeliver(const VirtualHidBus::Interface& iface, const uint8_t* report,
                        size_t length) {
    if (!iface.checked)
        return true;
    // SendInput rejects empty reports, so report[0] exists here; an unnumbered descriptor files
    // every report under id 0.
    const uint8_t id = iface.numbered ? report[0] : 0;
    const int32_t needed = iface.inputLength[id];
    const size_t payload = iface.numbered ? length - 1 : length;
    // With inputLength[3] = 4, a numbered report {3, a, b, c} has payload 3 and is dropped, while
    // a 6-byte one has payload 5 and is delivered whole.
    return needed >= 0 && payload >= static_cast<size_t>(needed);
}

// Returns 0 for any string that is not the prefix followed by 1 to 9 digits; 0 is never an
// interface id because ids start at 1. Nine digits keep the value below 2^32, so the cast loses
// nothing; "virtual:007" gives 7.
uint32_t ParseVirtualNode(const std::string& node) {
    const std::string prefix = kVirtualNodePrefix;
    if (node.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string digits = node.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<uint32_t>(std::stoul(digits));
}

}  // namespace

VirtualHidBus& VirtualHidBus::Instance() {
    static VirtualHidBus bus;
    return bus;
}

std::string VirtualHidBus::NodeName(uint32_t interfaceId) {
    return kVirtualNodePrefix + std::to_string(interfaceId);
}

// Descriptor parsing happens before the bus lock is taken; listeners hear of the interface only
// after it is listed, so a listener's Open finds it.
uint32_t VirtualHidBus::Add(const VirtualHidSpec& setup,
                            std::shared_ptr<VirtualHidResponder> responder) {
    auto iface = std::make_shared<Interface>();
    iface->setup = setup;
    iface->responder = std::move(responder);
    LearnInputReports(*iface);
    {
        std::lock_guard lock(mutex_);
        iface->id = nextId_++;
        interfaces_.push_back(iface);
    }
    Notify({VirtualHidEvent::Kind::Added, iface->id, NodeName(iface->id)});
    return iface->id;
}

// The interface leaves the list first, so Find and Open fail for it; its handles are then marked
// removed, waking their waiters.
bool VirtualHidBus::Remove(uint32_t interfaceId) {
    std::shared_ptr<Interface> iface;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(interfaces_.begin(), interfaces_.end(),
                               [&](const auto& i) { return i->id == interfaceId; });
        if (it == interfaces_.end())
            return false;
        iface = *it;
        interfaces_.erase(it);
    }
    {
        std::lock_guard lock(iface->mutex);
        iface->removed = true;
        for (auto& weak : iface->handles)
            if (auto handle = weak.lock())
                handle->MarkRemoved();
        iface->handles.clear();
    }
    Notify({VirtualHidEvent::Kind::Removed, interfaceId, NodeName(interfaceId)});
    return true;
}

// Holding the interface lock while pushing means that once Remove has set removed, no further
// report can be queued.
bool VirtualHidBus::SendInput(uint32_t interfaceId, const uint8_t* report, size_t length) {
    if (length == 0 || length > kVirtualMaxReport)
        return false;
    std::shared_ptr<Interface> iface = Find(interfaceId);
    if (!iface)
        return false;
    std::lock_guard lock(iface->mutex);
    if (iface->removed)
        return false;
    // A report hidraw would drop counts as sent, so callers cannot tell it apart from a delivered
    // one.
    if (!HidrawWouldDeliver(*iface, report, length))
        return true;  // the host ignores it
    std::erase_if(iface->handles, [](const auto& weak) { return weak.expired(); });
    for (auto& weak : iface->handles) {
        auto handle = weak.lock();
        // Write-only handles never queue input.
        if (handle && handle->WantsInput())
            handle->Push(report, length);
    }
    return true;
}

// An unknown id is ignored without error.
void VirtualHidBus::SetOpenRefused(uint32_t interfaceId, bool refused) {
    std::shared_ptr<Interface> iface = Find(interfaceId);
    if (!iface)
        return;
    std::lock_guard lock(iface->mutex);
    iface->openRefused = refused;
}

// An unparseable node gives id 0, which never matches.
bool VirtualHidBus::Contains(const std::string& node) const {
    const uint32_t id = ParseVirtualNode(node);
    return id != 0 && Find(id) != nullptr;
}

size_t VirtualHidBus::OpenHandleCount(uint32_t interfaceId) const {
    std::shared_ptr<Interface> iface = Find(interfaceId);
    if (!iface)
        return 0;
    std::lock_guard lock(iface->mutex);
    return static_cast<size_t>(std::count_if(iface->handles.begin(), iface->handles.end(),
                                             [](const auto& weak) { return !weak.expired(); }));
}

// Appends to nodes without clearing them first.
void VirtualHidBus::List(std::vector<HidNodeInfo>& nodes) const {
    std::lock_guard lock(mutex_);
    for (const auto& iface : interfaces_) {
        HidNodeInfo info;
        info.node = NodeName(iface->id);
        info.vendorId = iface->setup.vendorId;
        info.productId = iface->setup.productId;
        info.interfaceNumber = iface->setup.interfaceNumber;
        info.reportDescriptor = iface->setup.reportDescriptor;
        nodes.push_back(std::move(info));
    }
}

// errno tells an unknown node (ENOENT) from one removed between Find and the lock (ENODEV) or one
// refused (EACCES); a refused handle is discarded unregistered.
std::shared_ptr<HidNode> VirtualHidBus::Open(const std::string& node, bool readAccess,
                                             bool writeAccess) {
    std::shared_ptr<Interface> iface = Find(ParseVirtualNode(node));
    if (!iface) {
        errno = ENOENT;
        return nullptr;
    }
    auto handle = std::make_shared<VirtualHandle>(iface, readAccess, writeAccess);
    std::lock_guard lock(iface->mutex);
    if (iface->removed || iface->openRefused) {
        errno = iface->removed ? ENODEV : EACCES;  // as a node without permission answers
        return nullptr;
    }
    iface->handles.push_back(handle);
    return handle;
}

// Tokens start at 1 and increase by one for each call.
int VirtualHidBus::Subscribe(Listener listener) {
    std::lock_guard lock(listenerMutex_);
    listeners_.emplace_back(nextToken_, std::move(listener));
    return nextToken_++;
}

void VirtualHidBus::Unsubscribe(int token) {
    std::lock_guard lock(listenerMutex_);
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

std::shared_ptr<VirtualHidBus::Interface> VirtualHidBus::Find(uint32_t interfaceId) const {
    std::lock_guard lock(mutex_);
    for (const auto& iface : interfaces_)
        if (iface->id == interfaceId)
            return iface;
    return nullptr;
}

// Listeners run in subscription order with listenerMutex_ held.
void VirtualHidBus::Notify(const VirtualHidEvent& event) {
    std::lock_guard lock(listenerMutex_);
    for (const auto& [token, listener] : listeners_)
        listener(event);
}
