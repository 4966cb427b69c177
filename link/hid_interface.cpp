/*
 * Implements HidInterface by turning each top-level collection of each present node into a path
 * string, then opening one path by parsing that node's report descriptor and keeping only the
 * collection the path names. Enumerate fills paths_, and NextPath walks it. Open clears the old
 * state, opens the node and lets ReadInterfaceInformation build one buffer and one entry list per
 * report type. Read filters out reports of sibling collections, and UnpackInputReport decodes into
 * the input entries. node_ is shared under nodeMutex_, so a Close from another thread can cancel
 * and drop it while a running transfer keeps its own reference.
 */
#include "link/hid_interface.h"

#include <algorithm>
#include <chrono>

#include "link/hid_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so 0.3 ms left gives 1 rather than a zero-timeout poll; a passed deadline gives 0.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Makes one entry per button capability, with a zeroed usage list sized by HidMaxUsageListLength.
// Each value capability is expanded to one entry per usage, so usageMin 0x30 and usageMax 0x32
// give three entries.
std::vector<HidDataEntry> BuildEntries(const HidTopCollection& collection, HidReportType type) {
    const int t = static_cast<int>(type);
    std::vector<HidDataEntry> entries;
    for (const HidButtonCaps& cap : collection.buttonCaps[t]) {
        HidDataEntry e;
        e.isButton = true;
        e.usagePage = cap.usagePage;
        e.reportId = cap.reportId;
        e.usageMin = cap.usageMin;
        e.usageMax = cap.usageMax;
        e.maxUsageListLength = HidMaxUsageListLength(collection, type, cap.usagePage);
        e.usages.assign(e.maxUsageListLength, 0);
        entries.push_back(std::move(e));
    }
    for (const HidValueCaps& cap : collection.valueCaps[t]) {
        for (uint32_t usage = cap.usageMin; usage <= cap.usageMax; ++usage) {
            HidDataEntry e;
            e.usagePage = cap.usagePage;
            e.reportId = cap.reportId;
            e.usage = static_cast<uint16_t>(usage);
            e.status = HIDP_STATUS_SUCCESS;
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

}  // namespace

HidInterface::~HidInterface() {
    Close();
}

bool HidInterface::Enumerate() {
    FreePaths();
    std::vector<HidNodeInfo> nodes;
    if (!ListHidNodes(nodes))
        return false;
    for (const HidNodeInfo& info : nodes) {
        HidReportDescriptor descriptor;
        if (ParseReportDescriptor(info.reportDescriptor.data(), info.reportDescriptor.size(),
                                  descriptor) != kHidParseOk)
            continue;  // a node we cannot understand offers no interface
        const size_t count = descriptor.collections.size();
        for (size_t i = 0; i < count; ++i) {
            // A node with a single collection gets number 0, which puts no &col in the path;
            // otherwise numbering is 1-based. Three collections give &col01, &col02 and &col03,
            // and ReadInterfaceInformation maps each back to index n-1.
            const auto collection = static_cast<uint16_t>(count == 1 ? 0 : i + 1);
            paths_.push_back(MakeHidPath(info.node, info.vendorId, info.productId,
                                         info.interfaceNumber, collection, info.instance));
        }
    }
    // Set only when listing succeeded; until then NextPath returns null.
    pathsListed_ = true;
    cursor_ = 0;
    return true;
}

const char* HidInterface::NextPath() {
    if (!pathsListed_ || cursor_ >= paths_.size())
        return nullptr;
    // The pointer stays valid until paths_ changes, that is until the next Enumerate or FreePaths.
    return paths_[cursor_++].c_str();
}

void HidInterface::FreePaths() {
    paths_.clear();
    cursor_ = 0;
    pathsListed_ = false;
}

bool HidInterface::Open(const std::string& path, bool readAccess, bool writeAccess, bool overlapped,
                        bool exclusive) {
    // The flags are stored before anything can fail, so they reflect the last Open call even when
    // it returns false.
    readAccess_ = readAccess;
    writeAccess_ = writeAccess;
    overlapped_ = overlapped;
    exclusive_ = exclusive;
    Close();
    FreeInterfaceInformation();
    path_ = path;
    // The +1 counts a terminating character; a path that is too long fails after the old state has
    // already been cleared.
    if (path.size() + 1 > kHidMaxPathChars)
        return false;
    std::shared_ptr<HidNode> node =
        OpenHidNode(std::string(HidPathNode(path)), readAccess, writeAccess);
    if (!node)
        return false;
    if (!ReadInterfaceInformation(*node)) {
        // The local shared_ptr is the only owner here, so the node is released when it leaves
        // scope.
        node->Cancel();
        FreeInterfaceInformation();
        return false;
    }
    // node_ is published only after the report layout is complete, so IsOpen stays false while it
    // is being read.
    std::lock_guard lock(nodeMutex_);
    node_ = std::move(node);
    return true;
}

void HidInterface::Close() {
    std::shared_ptr<HidNode> node;
    {
        std::lock_guard lock(nodeMutex_);
        node.swap(node_);
    }
    // Wakes a read or write waiting in another thread; that thread still owns the
    // node until it returns, so the file is closed only after it has left it. The
    // report layout stays readable until the next Open for the same reason.
    if (node)
        node->Cancel();
}

bool HidInterface::IsOpen() const {
    return CurrentNode() != nullptr;
}

bool HidInterface::Present() const {
    std::shared_ptr<HidNode> node = CurrentNode();
    return node && node->Present();
}

std::shared_ptr<HidNode> HidInterface::CurrentNode() const {
    std::lock_guard lock(nodeMutex_);
    return node_;
}

int HidInterface::Read(uint8_t* buffer, size_t length, size_t* bytesOut, int timeoutMs) {
    *bytesOut = 0;
    std::shared_ptr<HidNode> node = CurrentNode();
    if (!node || length == 0)
        return 0;
    // Without report ids the node delivers data without an id byte. It is read one byte in and a 0
    // id is written in front, so 8 data bytes give bytesOut 9; with ids the first byte is already
    // the id.
    const bool ids = collection_.usesReportIds;
    uint8_t* target = ids ? buffer : buffer + 1;
    const size_t room = ids ? length : length - 1;
    // Each pass recomputes the remaining time, so skipped reports do not extend the overall wait;
    // with -1 the deadline is unused.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t got = 0;
        const int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
        if (!node->Read(target, room, &got, wait))
            return 0;
        // Reports belonging to a sibling collection on the same node are dropped, and the loop
        // reads again.
        if (ids && !collection_.OwnsReportId(buffer[0]))
            continue;  // another collection's report
        if (!ids)
            buffer[0] = 0;
        *bytesOut = ids ? got : got + 1;
        return 1;
    }
}

int HidInterface::Write(const uint8_t* buffer, size_t length, size_t* bytesOut, int timeoutMs) {
    *bytesOut = 0;
    std::shared_ptr<HidNode> node = CurrentNode();
    if (!node)
        return 0;
    return node->Write(buffer, length, bytesOut, timeoutMs) ? 1 : 0;
}

// Only entries whose reportId equals report[0] are updated, and others keep their previous data
// and isSet. A failed raw value read returns false at once, leaving the later entries untouched.
bool HidInterface::UnpackInputReport(const uint8_t* report, size_t length) {
    if (length == 0)
        return false;
    const auto reportLength = static_cast<uint32_t>(length);
    for (HidDataEntry& e : parts_[static_cast<int>(HidReportType::Input)].entries) {
        if (e.reportId != report[0])
            continue;
        if (e.isButton) {
            uint32_t count = e.maxUsageListLength;
            // count goes in as the list capacity and comes back as the number of usages found.
            e.status = HidGetUsages(collection_, HidReportType::Input, e.usagePage, 0,
                                    e.usages.data(), &count, report, reportLength);
            size_t kept = 0;
            // Keeps only usages within this capability's range, moving them to the front in their
            // original order.
            for (uint32_t i = 0; i < count && i < e.usages.size(); ++i) {
                const uint16_t u = e.usages[i];
                if (u >= e.usageMin && u <= e.usageMax)
                    e.usages[kept++] = u;
            }
            // A 0 after the kept usages ends the list when there is room; a full list has no
            // terminator.
            if (kept < e.usages.size())
                e.usages[kept] = 0;
        } else {
            e.status = HidGetUsageValue(collection_, HidReportType::Input, e.usagePage, 0, e.usage,
                                        &e.rawValue, report, reportLength);
            if (e.status != HIDP_STATUS_SUCCESS)
                return false;
            e.status = HidGetScaledUsageValue(collection_, HidReportType::Input, e.usagePage, 0,
                                              e.usage, &e.scaledValue, report, reportLength);
        }
        // Set for every matching entry, even when the button call reported a failure status.
        e.isSet = true;
    }
    return true;
}

bool HidInterface::ReadInterfaceInformation(const HidNode& node) {
    const std::vector<uint8_t>& bytes = node.ReportDescriptor();
    HidReportDescriptor descriptor;
    // The descriptor is taken from the opened node, not from enumeration, so it matches the device
    // that was actually opened.
    if (ParseReportDescriptor(bytes.data(), bytes.size(), descriptor) != kHidParseOk)
        return false;
    const uint16_t col = HidPathNumber(path_, "&col");
    // &col02 gives index 1; a path without &col gives 0 and selects the first collection.
    const size_t index = col == 0 ? 0 : col - 1u;
    if (index >= descriptor.collections.size())
        return false;
    collection_ = std::move(descriptor.collections[index]);
    vendorId_ = node.VendorId();
    productId_ = node.ProductId();
    versionNumber_ = node.VersionNumber();
    for (int t = 0; t < kHidReportTypeCount; ++t) {
        const auto type = static_cast<HidReportType>(t);
        HidReportPart& part = parts_[t];
        // Each buffer is zero-filled to the collection's report byte length for that type, which
        // is 0 for types the collection lacks.
        part.buffer.assign(collection_.reportByteLength[t], 0);
        part.buttonCaps = collection_.buttonCaps[t];
        part.valueCaps = collection_.valueCaps[t];
        part.entries = BuildEntries(collection_, type);
    }
    // The interface number comes from the path's &mi_ field, not from the node.
    interfaceNumber_ = HidPathNumber(path_, "&mi_");
    collectionNumber_ = col;
    return true;
}

// Resets every field that ReadInterfaceInformation fills, so a failed Open leaves no layout from
// an earlier device.
void HidInterface::FreeInterfaceInformation() {
    collection_ = HidTopCollection{};
    for (HidReportPart& part : parts_)
        part = HidReportPart{};
    vendorId_ = productId_ = versionNumber_ = 0;
    interfaceNumber_ = collectionNumber_ = 0;
}
