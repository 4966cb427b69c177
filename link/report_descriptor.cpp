/*
 * Parses a HID report descriptor into one HidTopCollection per top-level collection, then decodes
 * reports against that model. Run walks the short items and sends each by type to Global, which
 * edits global_ and its push/pop stack, to Local, which gathers usages in local_, or to Main,
 * which opens and closes collections or builds a field through AddField and then clears local_.
 * AddField places each field after the bits already used by the same report type and id, and keeps
 * that tally in reportBits_ across the whole descriptor. Finish turns the tallies into byte
 * lengths once parsing ends. The decoders find fields by type, usage, link collection and the
 * report's first byte, which is the report id.
 */
#include "link/report_descriptor.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Item types and tags (HID 1.11, 6.2.2).
constexpr uint8_t kTypeMain = 0, kTypeGlobal = 1, kTypeLocal = 2;
// The one prefix byte that marks a long item; Run compares the whole byte before splitting a
// prefix into size, type and tag bits.
constexpr uint8_t kLongItemPrefix = 0xFE;

enum MainTag : uint8_t {
    kMainInput = 0x8,
    kMainOutput = 0x9,
    kMainCollection = 0xA,
    kMainFeature = 0xB,
    kMainEndCollection = 0xC,
};
enum GlobalTag : uint8_t {
    kGlobalUsagePage = 0x0,
    kGlobalLogicalMin = 0x1,
    kGlobalLogicalMax = 0x2,
    kGlobalPhysicalMin = 0x3,
    kGlobalPhysicalMax = 0x4,
    kGlobalUnitExponent = 0x5,
    kGlobalUnit = 0x6,
    kGlobalReportSize = 0x7,
    kGlobalReportId = 0x8,
    kGlobalReportCount = 0x9,
    kGlobalPush = 0xA,
    kGlobalPop = 0xB,
};
enum LocalTag : uint8_t { kLocalUsage = 0x0, kLocalUsageMin = 0x1, kLocalUsageMax = 0x2 };

// Global item state: it lasts across main items, Push and Pop save and restore all of it, and
// AddField copies it into each field.
struct GlobalState {
    uint16_t usagePage = 0;
    int32_t logicalMin = 0;
    int32_t physicalMin = 0;
    // The maxima are kept raw: whether they are signed depends on the minimum, which
    // may be declared after them, so they are resolved when a main item uses them.
    uint32_t logicalMaxRaw = 0;
    // Data size in bytes (0, 1, 2 or 4) of the Logical Maximum item; ResolveMax needs it to
    // sign-extend when the minimum turns out negative.
    uint8_t logicalMaxSize = 0;
    uint32_t physicalMaxRaw = 0;
    uint8_t physicalMaxSize = 0;
    int32_t unitExponent = 0;
    uint32_t unit = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// One Usage item, or one Usage Minimum/Maximum pair.
struct UsageItem {
    uint32_t first = 0;  // (page << 16) | id
    uint32_t last = 0;   // same page as first
    bool isRange = false;
    bool extended = false;  // the page came with the usage (4-byte item)
};

// Local item state, which Main resets after every main item; haveMin and haveMax hold a Usage
// Minimum or Maximum until its partner arrives.
struct LocalState {
    std::vector<UsageItem> items;
    size_t usageCount = 0;  // usages after expanding ranges
    bool haveMin = false, haveMax = false;
    uint32_t minValue = 0, maxValue = 0;
    bool minExtended = false, maxExtended = false;
};

// Reads raw as a two's-complement number of `size` bytes. Size 0 falls to the 4-byte case, where
// raw is 0 anyway. Example: raw 0xFF gives -1 with size 1 and 255 with size 2.
int32_t SignExtend(uint32_t raw, uint8_t size) {
    switch (size) {
        case 1:
            return static_cast<int8_t>(raw);
        case 2:
            return static_cast<int16_t>(raw);
        default:
            return static_cast<int32_t>(raw);
    }
}

// Like the Linux HID core: a maximum is signed only when its minimum is negative, so
// "Logical Minimum 0, Logical Maximum 0xFF" in one byte means 0..255.
int32_t ResolveMax(int32_t min, uint32_t raw, uint8_t size) {
    // Example: minimum -128 with raw 0x80 in one byte gives -128; minimum 0 with the same raw
    // gives 128.
    return min < 0 ? SignExtend(raw, size) : static_cast<int32_t>(raw);
}

// One-shot parser: it holds all item state for one descriptor and writes collections, fields and
// caps into out_ as main items arrive.
class Parser {
  public:
    explicit Parser(HidReportDescriptor& out) : out_(out) {}

    // Stops at the first non-zero code a handler returns; out_ may then hold a partial result,
    // which ParseReportDescriptor throws away.
    int Run(const uint8_t* data, size_t length) {
        size_t pos = 0;
        while (pos < length) {
            const uint8_t prefix = data[pos];
            if (prefix == kLongItemPrefix) {
                // Long item: prefix, data size, tag, data. Nothing defines one; skip it.
                if (length - pos < 3 || length - pos - 3 < data[pos + 1])
                    return kHidParseTruncated;
                // The check above makes sure the 3 header bytes and the declared data size fit, so
                // pos stays at or below length.
                pos += 3u + data[pos + 1];
                continue;
            }
            // The low two bits give the data size, with 3 meaning 4 bytes. Example: prefix 0x75
            // has size 1, type 1 (global) and tag 7 (Report Size).
            const uint8_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
            // The loop condition gives pos < length, so length - pos - 1 cannot wrap.
            if (length - pos - 1 < size)
                return kHidParseTruncated;
            // Data bytes are little-endian: 0x34 0x12 gives 0x1234; size 0 leaves value 0.
            uint32_t value = 0;
            for (uint8_t i = 0; i < size; ++i)
                value |= uint32_t{data[pos + 1 + i]} << (8 * i);
            pos += 1u + size;

            // The tag is the high nibble and the type is bits 2 and 3.
            const uint8_t tag = static_cast<uint8_t>(prefix >> 4);
            int rc = kHidParseOk;
            switch ((prefix >> 2) & 3) {
                case kTypeMain:
                    rc = Main(tag, value);
                    break;
                case kTypeGlobal:
                    rc = Global(tag, value, size);
                    break;
                case kTypeLocal:
                    rc = Local(tag, value, size);
                    break;
                default:
                    break;  // reserved item type: ignored
            }
            if (rc != kHidParseOk)
                return rc;
        }
        if (depth_ != 0)
            return kHidParseUnbalanced;
        if (out_.collections.empty())
            return kHidParseEmpty;
        Finish();
        return kHidParseOk;
    }

  private:
    // Updates global_ from one item. Values past the limits, and Push or Pop beyond the fixed
    // stack, return an error code.
    int Global(uint8_t tag, uint32_t value, uint8_t size) {
        GlobalState& g = global_;
        switch (tag) {
            case kGlobalUsagePage:
                // Usages are stored as (page << 16) | id, so a page must fit in 16 bits.
                if (value > 0xFFFF)
                    return kHidParseBadItem;
                g.usagePage = static_cast<uint16_t>(value);
                break;
            case kGlobalLogicalMin:
                g.logicalMin = SignExtend(value, size);
                break;
            case kGlobalLogicalMax:
                g.logicalMaxRaw = value;
                g.logicalMaxSize = size;
                break;
            case kGlobalPhysicalMin:
                g.physicalMin = SignExtend(value, size);
                break;
            case kGlobalPhysicalMax:
                g.physicalMaxRaw = value;
                g.physicalMaxSize = size;
                break;
            // Example: value 0xE gives (0xE ^ 8) - 8 = 6 - 8 = -2, and value 3 gives 11 - 8 = 3; a
            // value with bits above the nibble goes through SignExtend.
            case kGlobalUnitExponent:
                // Many devices give the exponent as a 4-bit two's complement nibble rather
                // than as a signed integer; accept both, as the Linux HID core does.
                g.unitExponent = (value & ~0xFu) == 0 ? static_cast<int32_t>(value ^ 8) - 8
                                                      : SignExtend(value, size);
                break;
            case kGlobalUnit:
                g.unit = value;
                break;
            case kGlobalReportSize:
                // Limits one element to kHidMaxReportSize bits; the 64-bit product in AddField
                // then holds any report count.
                if (value > kHidMaxReportSize)
                    return kHidParseTooLarge;
                g.reportSize = value;
                break;
            case kGlobalReportId:
                // Id 0 stands for "no ids" in HidField, and a report carries its id in one byte.
                if (value == 0 || value > 0xFF)
                    return kHidParseBadItem;
                g.reportId = static_cast<uint8_t>(value);
                // The flag is descriptor-wide; Finish copies it into every top-level collection.
                out_.usesReportIds = true;
                break;
            case kGlobalReportCount:
                g.reportCount = value;
                break;
            case kGlobalPush:
                // Push saves the whole global state, report id and usage page included; depth is
                // bounded by stack_'s size.
                if (stackSize_ == stack_.size())
                    return kHidParseBadNesting;
                stack_[stackSize_++] = g;
                break;
            case kGlobalPop:
                if (stackSize_ == 0)
                    return kHidParseBadNesting;
                // Pop restores every global at once, which undoes any change made since the
                // matching Push.
                g = stack_[--stackSize_];
                break;
            default:
                return kHidParseBadItem;
        }
        return kHidParseOk;
    }

    // A 4-byte usage carries its own page in the high 16 bits; a shorter one takes the current
    // Usage Page. Example: page 0x09 with value 3 in one byte gives 0x00090003.
    uint32_t FullUsage(uint32_t value, uint8_t size) const {
        return size == 4 ? value : (uint32_t{global_.usagePage} << 16) | (value & 0xFFFF);
    }

    // The count uses the low 16 bits of both ends; a single usage counts 1 and Local ensures lo <=
    // hi for ranges, so range 1..8 counts 8. Both limits are checked before any state changes, so
    // a rejected item leaves the counters as they were.
    int AddUsageItem(const UsageItem& item) {
        const size_t count = (item.last & 0xFFFF) - (item.first & 0xFFFF) + 1u;
        if (local_.usageCount + count > kHidMaxUsagesPerField)
            return kHidParseTooLarge;
        if (totalUsages_ + count > kHidMaxUsagesTotal)
            return kHidParseTooLarge;
        local_.usageCount += count;
        totalUsages_ += count;
        local_.items.push_back(item);
        return kHidParseOk;
    }

    // Usage items are added at once. Usage Minimum and Maximum may come in either order and are
    // combined into one range item only when both are present; a second minimum or maximum before
    // the pair completes is an error.
    int Local(uint8_t tag, uint32_t value, uint8_t size) {
        LocalState& l = local_;
        switch (tag) {
            case kLocalUsage: {
                const uint32_t usage = FullUsage(value, size);
                return AddUsageItem({usage, usage, false, size == 4});
            }
            case kLocalUsageMin:
                if (l.haveMin)
                    return kHidParseBadItem;
                l.haveMin = true;
                l.minValue = FullUsage(value, size);
                l.minExtended = size == 4;
                break;
            case kLocalUsageMax:
                if (l.haveMax)
                    return kHidParseBadItem;
                l.haveMax = true;
                l.maxValue = FullUsage(value, size);
                l.maxExtended = size == 4;
                break;
            default:
                return kHidParseOk;  // designators, strings, delimiters: not used
        }
        if (!(l.haveMin && l.haveMax))
            return kHidParseOk;
        // A page given with one end of the range applies to both ends.
        uint32_t page = l.minValue >> 16;
        // The maximum's explicit page wins when the minimum has none or the same one. Example: a
        // short minimum under Usage Page 7 with a 4-byte maximum 0x00080005 gives a range on page
        // 8 for both ends.
        if (l.maxExtended && (!l.minExtended || (l.maxValue >> 16) == page))
            page = l.maxValue >> 16;
        else if (l.maxExtended)
            return kHidParseBadItem;  // two different explicit pages
        // Only the ids are compared; the page is already settled above.
        const uint32_t lo = l.minValue & 0xFFFF, hi = l.maxValue & 0xFFFF;
        if (lo > hi)
            return kHidParseBadItem;
        // Clears the pending pair so that another range can begin before the same main item.
        l.haveMin = l.haveMax = false;
        return AddUsageItem(
            {(page << 16) | lo, (page << 16) | hi, true, l.minExtended || l.maxExtended});
    }

    // A Usage Page declared after usages but before their main item still applies to
    // them (some devices put it there); usages that already carry it end the search.
    void ApplyLastUsagePage() {
        // Walking from the newest item, short usages whose page differs from the current Usage
        // Page are moved to it; 4-byte usages are skipped. Example: Usage 0x30 and 0x31 under page
        // 1, then Usage Page 2 before Input, gives both page 2.
        const uint32_t page = global_.usagePage;
        for (auto it = local_.items.rbegin(); it != local_.items.rend(); ++it) {
            if (it->extended)
                continue;
            if ((it->first >> 16) == page)
                break;
            it->first = (page << 16) | (it->first & 0xFFFF);
            it->last = (page << 16) | (it->last & 0xFFFF);
        }
    }

    int Main(uint8_t tag, uint32_t value) {
        // A lone Usage Minimum or Maximum is rejected before any item is handled.
        if (local_.haveMin || local_.haveMax)
            return kHidParseBadItem;  // half a usage range
        ApplyLastUsagePage();
        int rc = kHidParseOk;
        switch (tag) {
            case kMainCollection:
                rc = OpenCollection();
                break;
            case kMainEndCollection:
                // End Collection with nothing open is a nesting error.
                if (depth_ == 0)
                    return kHidParseBadNesting;
                --depth_;
                break;
            case kMainInput:
                rc = AddField(HidReportType::Input, value);
                break;
            case kMainOutput:
                rc = AddField(HidReportType::Output, value);
                break;
            case kMainFeature:
                rc = AddField(HidReportType::Feature, value);
                break;
            default:
                break;  // unknown main item: ignored
        }
        // Reset after handling, whatever rc is, so usages never carry over to the next main item.
        local_ = LocalState{};
        return rc;
    }

    // Bounds depth and the total collection count first. A depth-0 collection starts a new
    // HidTopCollection, takes its page and usage from the first local usage and resets the
    // per-collection field counters; a nested one takes the current top's next link collection
    // number.
    int OpenCollection() {
        if (depth_ == kHidMaxCollectionDepth)
            return kHidParseBadNesting;
        // Nested collections count as well, so the bound covers every collection in the
        // descriptor.
        if (++collectionCount_ > kHidMaxCollections)
            return kHidParseTooLarge;
        uint16_t link = 0;
        if (depth_ == 0) {
            HidTopCollection& top = out_.collections.emplace_back();
            fieldCounts_ = {};
            if (!local_.items.empty()) {
                top.usagePage = static_cast<uint16_t>(local_.items.front().first >> 16);
                top.usage = static_cast<uint16_t>(local_.items.front().first);
            }
        } else {
            // linkCollectionCount starts at 1, so the first nested collection of a top gets 1 and
            // the next 2; the count then includes the top itself, which is link 0.
            link = out_.collections.back().linkCollectionCount++;
        }
        // Each open collection's link number is kept by depth, so AddField can tag a field with
        // its innermost collection.
        linkStack_[depth_++] = link;
        return kHidParseOk;
    }

    // Builds one HidField from the current global and local state and places it right after the
    // bits already used by fields of the same type and report id; then it records one button or
    // value capability per usage item.
    int AddField(HidReportType type, uint32_t flags) {
        if (depth_ == 0)
            return kHidParseOk;  // outside any collection: ignored
        const GlobalState& g = global_;
        if (g.reportCount == 0)
            return kHidParseOk;  // no bits, nothing to describe
        // A field that has elements but no element size cannot be laid out.
        if (g.reportSize == 0)
            return kHidParseBadItem;
        const auto t = static_cast<size_t>(type);
        // reportBits_ spans the whole descriptor, so a field in a later top-level collection with
        // the same type and id continues after the fields before it.
        uint32_t& used = reportBits_[t][g.reportId];
        // Computed in 64 bits because size times count can pass 32 bits. used never exceeds
        // kHidMaxReportBits, so the subtraction below cannot wrap. Example: size 8, count 4, used
        // 8 gives bitOffset 8 and then used 40.
        const uint64_t bits = uint64_t{g.reportSize} * g.reportCount;
        if (bits > kHidMaxReportBits - used)
            return kHidParseTooLarge;

        HidTopCollection& top = out_.collections.back();
        // Counted per report type within the current top-level collection; OpenCollection resets
        // the counters.
        if (++fieldCounts_[t] > kHidMaxFields)
            return kHidParseTooLarge;
        const auto fieldIndex = static_cast<uint32_t>(top.fields.size());
        HidField& f = top.fields.emplace_back();
        f.type = type;
        f.reportId = g.reportId;
        f.bitOffset = used;
        f.reportSize = g.reportSize;
        f.reportCount = g.reportCount;
        f.flags = flags;
        // The page of the first usage, or the current Usage Page when the field has no usages.
        f.usagePage = local_.items.empty()
                          ? g.usagePage
                          : static_cast<uint16_t>(local_.items.front().first >> 16);
        f.logicalMin = g.logicalMin;
        f.logicalMax = ResolveMax(g.logicalMin, g.logicalMaxRaw, g.logicalMaxSize);
        f.physicalMin = g.physicalMin;
        f.physicalMax = ResolveMax(g.physicalMin, g.physicalMaxRaw, g.physicalMaxSize);
        f.unitExponent = g.unitExponent;
        f.unit = g.unit;
        f.linkCollection = linkStack_[depth_ - 1];
        used += static_cast<uint32_t>(bits);

        // usageCount is bounded by kHidMaxUsagesPerField, which bounds this reservation too.
        f.usages.reserve(local_.usageCount);
        for (const UsageItem& item : local_.items) {
            // Counted loop: a usage of 0xFFFFFFFF must not wrap the counter.
            for (uint32_t n = 0; n <= item.last - item.first; ++n)
                f.usages.push_back(item.first + n);
        }
        // One capability per usage item, not per usage: a range produces a single cap covering
        // lo..hi.
        for (const UsageItem& item : local_.items) {
            const auto page = static_cast<uint16_t>(item.first >> 16);
            const auto lo = static_cast<uint16_t>(item.first),
                       hi = static_cast<uint16_t>(item.last);
            // IsButton covers array fields and variable fields with one-bit elements; every other
            // field yields value caps.
            if (f.IsButton()) {
                top.buttonCaps[t].push_back(
                    {page, f.reportId, f.linkCollection, item.isRange, lo, hi, fieldIndex});
            } else {
                top.valueCaps[t].push_back({page, f.reportId, f.linkCollection, item.isRange, lo,
                                            hi, f.reportSize, f.reportCount, f.logicalMin,
                                            f.logicalMax, f.physicalMin, f.physicalMax,
                                            fieldIndex});
            }
        }
        return kHidParseOk;
    }

    // Report lengths are known only at the end: collections sharing a report id extend
    // the same report.
    void Finish() {
        // A length is the bit total rounded up to bytes plus one for the id byte. Example: 12
        // input bits on id 3 give (12 + 7) / 8 + 1 = 3 bytes. A collection takes the largest
        // length among the ids its fields use.
        for (HidTopCollection& top : out_.collections) {
            top.usesReportIds = out_.usesReportIds;
            for (const HidField& f : top.fields) {
                const auto t = static_cast<size_t>(f.type);
                const auto bytes = static_cast<uint16_t>((reportBits_[t][f.reportId] + 7) / 8 + 1);
                top.reportByteLength[t] = std::max(top.reportByteLength[t], bytes);
            }
        }
    }

    HidReportDescriptor& out_;
    GlobalState global_;
    LocalState local_;
    std::array<GlobalState, kHidMaxGlobalStack> stack_{};
    // stack_[0..stackSize_) holds the pushed states, oldest first.
    size_t stackSize_ = 0;
    // Link collection number of each open collection, indexed by depth.
    std::array<uint16_t, kHidMaxCollectionDepth> linkStack_{};
    size_t depth_ = 0;
    size_t collectionCount_ = 0;
    // Fields of the current top-level collection, per report type.
    std::array<size_t, kHidReportTypeCount> fieldCounts_{};
    size_t totalUsages_ = 0;  // bounds the memory a hostile descriptor can claim
    // Bits used so far in each report, per type and report id, over the whole descriptor.
    std::array<std::array<uint32_t, 256>, kHidReportTypeCount> reportBits_{};
};

// ---- Report decoding ----

// Up to 32 bits starting at bitOffset of the report data (after the id byte). Bits
// past the end of the buffer read as zero; for wider elements the low 32 bits are kept.
uint32_t ExtractBits(const uint8_t* report, uint32_t reportLength, uint64_t bitOffset,
                     uint32_t bitCount) {
    // Elements wider than 32 bits keep only their low 32 bits; n 0 gives a mask of 0 and a result
    // of 0.
    const uint32_t n = std::min<uint32_t>(bitCount, 32);
    uint64_t acc = 0;
    // The 1 skips the report id byte. Example: bitOffset 12 and bitCount 8 start at byte 2, shift
    // right by 4 and mask 0xFF.
    const uint64_t firstByte = 1 + bitOffset / 8;
    for (uint32_t i = 0; i < 5; ++i) {  // 32 bits at any shift span at most 5 bytes
        const uint64_t idx = firstByte + i;
        // Bytes past the report are not read, so their bits stay zero.
        if (idx >= reportLength)
            break;
        acc |= uint64_t{report[idx]} << (8 * i);
    }
    acc >>= bitOffset % 8;
    return static_cast<uint32_t>(n == 32 ? acc : acc & ((uint64_t{1} << n) - 1));
}

// Sign-extends from the element width only when the logical minimum is negative, like ResolveMax.
// Example: a 4-bit element with raw 0xF and minimum -8 gives (15 ^ 8) - 8 = -1; with minimum 0 it
// stays 15.
int64_t ElementValue(const HidField& f, uint32_t raw) {
    const uint32_t n = std::min<uint32_t>(f.reportSize, 32);
    if (f.logicalMin >= 0 || n == 0)
        return raw;
    if (n == 32)
        return static_cast<int32_t>(raw);
    const uint32_t sign = uint32_t{1} << (n - 1);
    return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

bool LinkMatches(const HidField& f, uint16_t linkCollection) {
    // Only a caller's 0 matches a field that lies directly in the top-level collection, since such
    // fields carry link 0.
    return linkCollection == 0 || f.linkCollection == linkCollection;
}

bool HasUsageOfPage(const HidField& f, uint16_t page) {
    return std::any_of(f.usages.begin(), f.usages.end(),
                       [page](uint32_t u) { return (u >> 16) == page; });
}

// Element index of a usage within a variable field, or -1.
int64_t ElementOfUsage(const HidField& f, uint32_t fullUsage) {
    // The first match in the list wins. Example: usages 0x30, 0x31 and 0x32 in a field of 2
    // elements put 0x32 at index 2, which gives -1.
    const auto it = std::find(f.usages.begin(), f.usages.end(), fullUsage);
    if (it == f.usages.end())
        return -1;
    const auto index = static_cast<uint64_t>(it - f.usages.begin());
    return index < f.reportCount ? static_cast<int64_t>(index) : -1;
}

bool LengthValid(const HidTopCollection& c, HidReportType type, const uint8_t* report,
                 uint32_t reportLength) {
    // Needs exact equality with the longest report of that type; a type the collection lacks has
    // length 0 and so always fails.
    return report != nullptr && reportLength != 0 &&
           reportLength == c.reportByteLength[static_cast<size_t>(type)];
}

// Finds the value field of `type` holding the usage. Status as HidP reports it.
uint32_t FindValue(const HidTopCollection& c, HidReportType type, uint16_t usagePage,
                   uint16_t linkCollection, uint16_t usage, uint8_t reportId,
                   const HidField** field, uint32_t* element) {
    // Skips fields of another type, button fields and other link collections; the first matching
    // field in descriptor order wins. A usage found only under another report id gives
    // INCOMPATIBLE_REPORT_ID instead of USAGE_NOT_FOUND.
    const uint32_t full = (uint32_t{usagePage} << 16) | usage;
    bool otherReport = false;
    for (const HidField& f : c.fields) {
        if (f.type != type || f.IsButton() || !LinkMatches(f, linkCollection))
            continue;
        const int64_t index = ElementOfUsage(f, full);
        if (index < 0)
            continue;
        if (f.reportId != reportId) {
            otherReport = true;
            continue;
        }
        *field = &f;
        *element = static_cast<uint32_t>(index);
        return HIDP_STATUS_SUCCESS;
    }
    return otherReport ? HIDP_STATUS_INCOMPATIBLE_REPORT_ID : HIDP_STATUS_USAGE_NOT_FOUND;
}

}  // namespace

bool HidTopCollection::HasReport(HidReportType type, uint8_t reportId) const {
    return std::any_of(fields.begin(), fields.end(),
                       [&](const HidField& f) { return f.type == type && f.reportId == reportId; });
}

bool HidTopCollection::OwnsReportId(uint8_t reportId) const {
    return std::any_of(fields.begin(), fields.end(),
                       [&](const HidField& f) { return f.reportId == reportId; });
}

int ParseReportDescriptor(const uint8_t* data, size_t length, HidReportDescriptor& out) {
    // Cleared first and filled only from a complete parse, so on any error out stays empty.
    out = HidReportDescriptor{};
    if (data == nullptr || length == 0)
        return kHidParseEmpty;
    if (length > kHidMaxDescriptorSize)
        return kHidParseTooLarge;
    HidReportDescriptor parsed;
    const int rc = Parser(parsed).Run(data, length);
    if (rc == kHidParseOk)
        out = std::move(parsed);
    return rc;
}

// Sums over the type's button caps on the page, where page 0 matches every cap: an array field
// adds its element count for each of its caps, a variable field the width of the cap's range.
// Example: an array field of 6 elements with two usage items adds 12.
uint32_t HidMaxUsageListLength(const HidTopCollection& collection, HidReportType type,
                               uint16_t usagePage) {
    uint32_t total = 0;
    for (const HidButtonCaps& caps : collection.buttonCaps[static_cast<size_t>(type)]) {
        if (usagePage != 0 && caps.usagePage != usagePage)
            continue;
        const HidField& f = collection.fields[caps.fieldIndex];
        total += f.IsArray() ? f.reportCount : uint32_t{caps.usageMax} - caps.usageMin + 1;
    }
    return total;
}

// Walks the matching button fields once. Every listed usage is counted in needed, but only those
// that fit in capacity are written; usageLength then receives the full count, so a null usageList
// makes this a sizing call.
uint32_t HidGetUsages(const HidTopCollection& collection, HidReportType type, uint16_t usagePage,
                      uint16_t linkCollection, uint16_t* usageList, uint32_t* usageLength,
                      const uint8_t* report, uint32_t reportLength) {
    if (usageLength == nullptr)
        return HIDP_STATUS_BUFFER_TOO_SMALL;
    if (!LengthValid(collection, type, report, reportLength))
        return HIDP_STATUS_INVALID_REPORT_LENGTH;
    // LengthValid has ensured a non-null report of non-zero length, so byte 0, the report id,
    // exists.
    const uint8_t reportId = report[0];
    const uint32_t capacity = usageList != nullptr ? *usageLength : 0;
    uint32_t needed = 0;
    // Usage 0 means "no usage" on every page (an empty array slot); it is never listed.
    auto emit = [&](uint32_t usage) {
        // Only usages of the requested page are listed; ids are returned without their page.
        if ((usage >> 16) != usagePage || (usage & 0xFFFF) == 0)
            return;
        if (needed < capacity)
            usageList[needed] = static_cast<uint16_t>(usage);
        ++needed;
    };
    bool found = false, otherReport = false;
    for (const HidField& f : collection.fields) {
        // HasUsageOfPage also ensures a non-empty usage list, which the usageCount - 1 below
        // relies on.
        if (f.type != type || !f.IsButton() || !LinkMatches(f, linkCollection) ||
            !HasUsageOfPage(f, usagePage)) {
            continue;
        }
        if (f.reportId != reportId) {
            otherReport = true;
            continue;
        }
        found = true;
        const size_t usageCount = f.usages.size();
        bool lastListed = false;
        for (uint32_t i = 0; i < f.reportCount; ++i) {
            // Element i starts i element widths after the field's first bit.
            const uint64_t bit = f.bitOffset + uint64_t{i} * f.reportSize;
            const uint32_t raw = ExtractBits(report, reportLength, bit, f.reportSize);
            if (f.IsArray()) {
                // A value outside the logical range (0 when the minimum is 1) is an empty slot.
                const int64_t v = ElementValue(f, raw);
                // Example: logical range 1..3 with usages a, b, c: raw 2 gives index 1, so b; raw
                // 0 gives index -1 and is skipped.
                const int64_t index = v - f.logicalMin;
                if (v <= f.logicalMax && index >= 0 && static_cast<uint64_t>(index) < usageCount) {
                    emit(f.usages[static_cast<size_t>(index)]);
                }
            } else if (raw != 0) {
                // Elements past the usage list repeat its last usage: list that one once.
                const size_t k = std::min<size_t>(i, usageCount - 1);
                if (k + 1 == usageCount) {
                    if (lastListed)
                        continue;
                    lastListed = true;
                }
                emit(f.usages[k]);
            }
        }
    }
    // A field found only under another report id is told apart from no field at all.
    if (!found)
        return otherReport ? HIDP_STATUS_INCOMPATIBLE_REPORT_ID : HIDP_STATUS_USAGE_NOT_FOUND;
    *usageLength = needed;
    // On BUFFER_TOO_SMALL usageLength still holds the count needed for a retry.
    return needed > capacity ? HIDP_STATUS_BUFFER_TOO_SMALL : HIDP_STATUS_SUCCESS;
}

// Returns the element's raw bits without sign extension; elements wider than 32 bits keep their
// low 32 bits.
uint32_t HidGetUsageValue(const HidTopCollection& collection, HidReportType type,
                          uint16_t usagePage, uint16_t linkCollection, uint16_t usage,
                          uint32_t* value, const uint8_t* report, uint32_t reportLength) {
    if (value == nullptr)
        return HIDP_STATUS_BUFFER_TOO_SMALL;
    if (!LengthValid(collection, type, report, reportLength))
        return HIDP_STATUS_INVALID_REPORT_LENGTH;
    const HidField* f = nullptr;
    uint32_t element = 0;
    const uint32_t status =
        FindValue(collection, type, usagePage, linkCollection, usage, report[0], &f, &element);
    if (status != HIDP_STATUS_SUCCESS)
        return status;
    *value = ExtractBits(report, reportLength, f->bitOffset + uint64_t{element} * f->reportSize,
                         f->reportSize);
    return HIDP_STATUS_SUCCESS;
}

// Maps the element linearly from its logical to its physical range; a physical range of 0..0 means
// the logical one. Example: logical 0..255, physical 0..1000 and value 128 give 128 * 1000 / 255 =
// 501, rounded down.
uint32_t HidGetScaledUsageValue(const HidTopCollection& collection, HidReportType type,
                                uint16_t usagePage, uint16_t linkCollection, uint16_t usage,
                                int32_t* value, const uint8_t* report, uint32_t reportLength) {
    if (value == nullptr)
        return HIDP_STATUS_BUFFER_TOO_SMALL;
    if (!LengthValid(collection, type, report, reportLength))
        return HIDP_STATUS_INVALID_REPORT_LENGTH;
    const HidField* f = nullptr;
    uint32_t element = 0;
    const uint32_t status =
        FindValue(collection, type, usagePage, linkCollection, usage, report[0], &f, &element);
    if (status != HIDP_STATUS_SUCCESS)
        return status;

    const int64_t logMin = f->logicalMin, logMax = f->logicalMax;
    int64_t phyMin = f->physicalMin, phyMax = f->physicalMax;
    if (phyMin == 0 && phyMax == 0) {
        phyMin = logMin;
        phyMax = logMax;
    }
    // Besides bad ranges this rejects logMin == logMax, which would divide by zero below.
    if (logMin >= logMax || phyMin > phyMax)
        return HIDP_STATUS_BAD_LOG_PHY_VALUES;
    const int64_t v = ElementValue(
        *f, ExtractBits(report, reportLength, f->bitOffset + uint64_t{element} * f->reportSize,
                        f->reportSize));
    // Out-of-range values mean "no value" when the field has the Null State flag, and are errors
    // otherwise.
    if (v < logMin || v > logMax) {
        return (f->flags & kHidMainNullState) != 0 ? HIDP_STATUS_NULL
                                                   : HIDP_STATUS_VALUE_OUT_OF_RANGE;
    }
    // Both factors are below 2^32, so the product fits in 64 unsigned bits.
    const uint64_t scaled = static_cast<uint64_t>(v - logMin) *
                            static_cast<uint64_t>(phyMax - phyMin) /
                            static_cast<uint64_t>(logMax - logMin);
    *value = static_cast<int32_t>(phyMin + static_cast<int64_t>(scaled));
    return HIDP_STATUS_SUCCESS;
}
