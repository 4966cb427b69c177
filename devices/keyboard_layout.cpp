/*
 * Builds at compile time the factory function of each of the 170 key positions, then maps
 * positions onto the keyboard's reported key slots and LEDs. BuildKeyboardPositionMaps first keeps
 * learned slots that are still usable. It drops them when the reported table looks laid out
 * differently, then fills the remaining positions by matching factory triples against the slot
 * table. Last, it reads each mapped slot's LED from the LED map. The column table places the LEDs
 * on a 23 by 6 grid, and KeyboardCellOf searches that grid.
 */
#include "devices/keyboard_layout.h"

#include <algorithm>
#include <vector>

namespace {

// The marker triple for "no key": every position starts as it, and out-of-range lookups return it.
constexpr KeyTriple kNoKey{0x20, 0, 0};

// Plain keys: (position, keyboard usage).
constexpr uint8_t kPlainKeys[][2] = {
    {0, 41},    {1, 58},   {2, 59},    {3, 60},   {4, 61},   {5, 62},    {6, 63},    {7, 64},
    {8, 65},    {9, 66},   {10, 67},   {11, 68},  {12, 69},  {13, 70},   {14, 71},   {15, 72},
    {21, 53},   {22, 30},  {23, 31},   {24, 32},  {25, 33},  {26, 34},   {27, 35},   {28, 36},
    {29, 37},   {30, 38},  {31, 39},   {32, 45},  {33, 46},  {34, 42},   {35, 73},   {36, 74},
    {37, 75},   {38, 83},  {39, 84},   {40, 85},  {41, 86},  {42, 43},   {43, 20},   {44, 26},
    {45, 8},    {46, 21},  {47, 23},   {48, 28},  {49, 24},  {50, 12},   {51, 18},   {52, 19},
    {53, 47},   {54, 48},  {55, 49},   {56, 76},  {57, 77},  {58, 78},   {59, 95},   {60, 96},
    {61, 97},   {62, 50},  {63, 57},   {64, 4},   {65, 22},  {66, 7},    {67, 9},    {68, 10},
    {69, 11},   {70, 13},  {71, 14},   {72, 15},  {73, 51},  {74, 52},   {75, 40},   {76, 92},
    {77, 93},   {78, 94},  {79, 138},  {80, 139}, {81, 144}, {82, 145},  {83, 136},  {85, 29},
    {86, 27},   {87, 6},   {88, 25},   {89, 5},   {90, 17},  {91, 16},   {92, 54},   {93, 55},
    {94, 56},   {96, 82},  {97, 89},   {98, 90},  {99, 91},  {100, 135}, {101, 137}, {102, 100},
    {103, 133}, {108, 44}, {111, 101}, {113, 80}, {114, 81}, {115, 79},  {116, 98},  {117, 99},
    {118, 88},  {119, 87}};

// Modifiers: (position, modifier bit).
constexpr uint8_t kModifierKeys[][2] = {{84, 2},  {95, 32},  {105, 1},  {106, 8},
                                        {107, 4}, {109, 64}, {112, 16}, {125, 128}};

// Fills every position with kNoKey, then writes plain keys as (0x20, 0, usage), modifiers as
// (0x20, bit, 0) and then a few special positions. The lists touch disjoint positions, so the
// order of the loops does not change the result.
constexpr std::array<KeyTriple, kKeyboardPositionCount> MakeTable() {
    std::array<KeyTriple, kKeyboardPositionCount> t{};
    for (KeyTriple& k : t)
        k = kNoKey;
    for (const auto& p : kPlainKeys)
        t[p[0]] = {0x20, 0, p[1]};
    for (const auto& m : kModifierKeys)
        t[m[0]] = {0x20, m[1], 0};
    t[16] = {0xA0, 27, 0};
    t[17] = {0xA0, 36, 0};
    t[110] = {0xA0, 1, 0};
    // Positions 120 to 124 get the same first two bytes and a third byte counting 1 to 5.
    for (uint8_t i = 0; i < 5; ++i)
        t[120 + i] = {0xD0, 162, static_cast<uint8_t>(1 + i)};
    return t;
}

constexpr std::array<KeyTriple, kKeyboardPositionCount> kTable = MakeTable();

// Counts the keyed positions at compile time, so the static_assert below fails the build unless
// exactly 122 positions carry a key.
constexpr size_t CountKeys() {
    size_t n = 0;
    for (const KeyTriple& k : kTable)
        n += k == kNoKey ? 0 : 1;
    return n;
}
// Positions 18-20, 104 and 126-169 have no key.
static_assert(CountKeys() == kKeyboardPositionCount - 4 - 44);
static_assert(kTable[18] == kNoKey && kTable[104] == kNoKey && kTable[126] == kNoKey);

// N marks grid cells without an LED; it equals the position count, so it is never a valid
// position. Some LED numbers in the grid, such as 20, 104 and 126 to 131, are positions for which
// kTable has no key.
constexpr uint8_t N = kKeyboardNoLed;
constexpr KeyboardColumnTable kColumns = {{
    {N, 120, 121, 122, 123, 124}, {N, 21, 42, 63, 84, 105},   {0, 22, 43, 64, 102, 106},
    {1, 23, 44, 65, 85, 20},      {2, 24, 45, 66, 86, 107},   {3, 25, 46, 67, 87, 126},
    {4, 26, 47, 68, 88, 127},     {18, 27, 48, 69, 89, 108},  {5, 28, 49, 70, 90, 128},
    {6, 29, 50, 71, 91, 129},     {7, 30, 51, 72, 92, 109},   {8, 31, 52, 73, 93, 125},
    {9, 32, 53, 74, 94, 110},     {10, 33, 54, 62, 100, 111}, {11, 34, 55, 75, 19, 130},
    {12, 101, 103, 79, 95, 112},  {13, 35, 56, 82, 80, 113},  {14, 36, 57, 83, 96, 114},
    {15, 37, 58, 17, 81, 115},    {N, 38, 59, 76, 97, 116},   {N, 39, 60, 77, 98, 104},
    {N, 40, 61, 78, 99, 117},     {N, 41, 16, 119, 118, 131},
}};

}  // namespace

const KeyboardColumnTable& KeyboardColumns() {
    return kColumns;
}

// Scans column by column, then row by row, and returns the first match; an index not in the grid
// yields the default {-1, -1}.
KeyboardCell KeyboardCellOf(size_t index) {
    for (size_t c = 0; c < kKeyboardColumns; ++c)
        for (size_t r = 0; r < kKeyboardRows; ++r)
            if (kColumns[c][r] == index)
                return {static_cast<int>(c), static_cast<int>(r)};
    return {};
}

KeyTriple KeyboardFactoryTriple(size_t position) {
    return position < kTable.size() ? kTable[position] : kNoKey;
}

bool KeyboardPositionHasKey(size_t position) {
    return position < kTable.size() && !(kTable[position] == kNoKey);
}

// With every learned slot unmapped and no given triples, nothing is kept, and every position goes
// through the matching pass.
KeyboardPositionMaps BuildKeyboardPositionMaps(std::span<const uint8_t> keyTable, size_t slots,
                                               std::span<const uint8_t> ledMap) {
    std::array<uint8_t, kKeyboardPositionCount> none{};
    none.fill(kKeyboardUnmapped);
    return BuildKeyboardPositionMaps(keyTable, slots, ledMap, none, {});
}

KeyboardPositionMaps BuildKeyboardPositionMaps(
    std::span<const uint8_t> keyTable, size_t slots, std::span<const uint8_t> ledMap,
    const std::array<uint8_t, kKeyboardPositionCount>& learned, std::span<const KeyTriple> given) {
    // The slot count is clamped to the whole triples in keyTable and to 255, so every slot index
    // fits in a byte and never equals kKeyboardUnmapped; for example, a 100-byte table with slots
    // 40 gives 33.
    slots = std::min({slots, keyTable.size() / 3, size_t{kKeyboardUnmapped}});
    auto held = [&](size_t slot) {
        return KeyTriple{keyTable[slot * 3], keyTable[slot * 3 + 1], keyTable[slot * 3 + 2]};
    };
    auto holds = [&](const KeyTriple& function) {
        for (size_t k = 0; k < slots; ++k)
            if (held(k) == function)
                return true;
        return false;
    };

    // Learned slots in range that no other key claims (positions without a
    // key share theirs).
    KeyboardPositionMaps maps;
    maps.slot.fill(kKeyboardUnmapped);
    maps.led.fill(kKeyboardUnmapped);
    // claims counts how many keyed positions learned each slot; keyless positions are not counted,
    // so they may share a slot with a key. For example, two keys that both learned slot 5 give
    // claims[5] == 2, so both lose it and are matched again below.
    std::vector<int> claims(slots, 0);
    for (size_t j = 0; j < kKeyboardPositionCount; ++j)
        if (kTable[j] != kNoKey && learned[j] < slots)
            ++claims[learned[j]];
    for (size_t j = 0; j < kKeyboardPositionCount; ++j)
        if (learned[j] < slots && (kTable[j] == kNoKey || claims[learned[j]] == 1))
            maps.slot[j] = learned[j];

    // Every key the map knows shows its factory function somewhere: a factory table.
    bool everyFactoryShown = true;
    // The loop stops at the first keyed, kept position whose factory triple is held by no slot at
    // all.
    for (size_t j = 0; j < kKeyboardPositionCount && everyFactoryShown; ++j)
        everyFactoryShown =
            kTable[j] == kNoKey || maps.slot[j] == kKeyboardUnmapped || holds(kTable[j]);
    // misfit means that some keyed, kept position's slot holds another position's factory triple
    // (not its own and not kNoKey), and that triple is not what this position was last sent.
    bool misfit = false;
    for (size_t j = 0; j < kKeyboardPositionCount && !misfit; ++j) {
        if (maps.slot[j] == kKeyboardUnmapped || kTable[j] == kNoKey)
            continue;
        const KeyTriple h = held(maps.slot[j]);
        const bool othersFactory = h != kTable[j] && h != kNoKey &&
                                   std::find(kTable.begin(), kTable.end(), h) != kTable.end();
        const bool wasGiven = j < given.size() && given[j] == h;
        misfit = othersFactory && !wasGiven;
    }
    // Kept slots are dropped only when both conditions hold, and then only those whose held triple
    // differs from the position's own factory triple; a keyless position keeps its slot only if
    // that slot holds kNoKey.
    if (everyFactoryShown && misfit) {
        for (size_t j = 0; j < kKeyboardPositionCount; ++j)
            if (maps.slot[j] != kKeyboardUnmapped && held(maps.slot[j]) != kTable[j])
                maps.slot[j] = kKeyboardUnmapped;
    }

    // Slots held by keyed positions are reserved; keyless positions never reserve a slot, so they
    // can share any slot.
    std::vector<bool> taken(slots, false);
    for (size_t j = 0; j < kKeyboardPositionCount; ++j)
        if (maps.slot[j] != kKeyboardUnmapped && kTable[j] != kNoKey)
            taken[maps.slot[j]] = true;
    // Positions are filled in ascending order, so when two positions share a factory triple, the
    // lower one takes the first matching free slot and the higher one takes the next, or stays
    // unmapped if there is none. A keyless position takes the first slot holding kNoKey, whether
    // taken or not.
    for (size_t j = 0; j < kKeyboardPositionCount; ++j) {
        if (maps.slot[j] != kKeyboardUnmapped)
            continue;
        const bool hasKey = kTable[j] != kNoKey;
        for (size_t k = 0; k < slots; ++k) {
            if ((hasKey && taken[k]) || held(k) != kTable[j])
                continue;
            maps.slot[j] = static_cast<uint8_t>(k);
            if (hasKey)
                taken[k] = true;
            break;
        }
    }
    // A slot beyond ledMap leaves the position's LED unmapped.
    for (size_t j = 0; j < kKeyboardPositionCount; ++j)
        if (maps.slot[j] != kKeyboardUnmapped && maps.slot[j] < ledMap.size())
            maps.led[j] = ledMap[maps.slot[j]];
    return maps;
}
