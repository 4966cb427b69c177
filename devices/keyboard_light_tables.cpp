/*
 * Provides the keyboard's fixed LED orderings as accessors over function-local static tables, so
 * each is built once and handed out by reference. Most are literal lists, some brought to full
 * length by PadWith. Two are derived from the column table on first call: the pattern table of
 * leaning lines that cross the keyboard one way and then back, and the spark keys of an inner
 * block of cells. Two sentinels mark empty slots: N (kKeyboardNoLed) in the LED-indexed tables and
 * X (kNoLed255) in the twinkle groups and opening rows, so each reader must test the sentinel its
 * table uses.
 */
#include "devices/keyboard_light_tables.h"

namespace {

constexpr uint8_t N = kKeyboardNoLed;
constexpr uint8_t X = kNoLed255;

// Copies all Given values, then appends up to fillCount copies of fill, stopping at Size; anything
// after that stays 0. For the snake, the 107 listed LEDs occupy indexes 0 to 106, N fills 107 to
// 125, and the rest are 0.
template <size_t Size, size_t Given>
constexpr std::array<uint8_t, Size> PadWith(const std::array<uint8_t, Given>& given, uint8_t fill,
                                            size_t fillCount) {
    std::array<uint8_t, Size> out{};  // what is left after the fill is 0
    size_t i = 0;
    for (; i < Given; ++i)
        out[i] = given[i];
    for (size_t k = 0; k < fillCount && i < Size; ++k, ++i)
        out[i] = fill;
    return out;
}

constexpr std::array<uint8_t, 107> kSnakeLeds = {
    15, 14, 13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   3,   2,   1,   0,   21,  42,
    63, 84, 105, 106, 107, 108, 109, 125, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,
    41, 40, 39,  38,  37,  36,  35,  34,  33,  32,  31,  30,  29,  28,  27,  26,  25,  24,
    23, 22, 43,  64,  102, 85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,
    98, 99, 78,  61,  60,  59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  48,  47,
    46, 45, 44,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  62,  75,  76,  77};

// Builds the sweep order as runs that alternate between rising and falling LED numbers, with N
// standing for a step that has no LED.
constexpr std::array<uint8_t, 110> SweepLeds() {
    std::array<uint8_t, 110> s{};
    size_t i = 0;
    for (int v = 0; v <= 15; ++v)
        s[i++] = static_cast<uint8_t>(v);
    for (int v : {17, 18, 19, 20})
        s[i++] = static_cast<uint8_t>(v);
    for (int v = 41; v >= 21; --v)
        s[i++] = static_cast<uint8_t>(v);
    for (int v = 42; v <= 61; ++v)
        s[i++] = static_cast<uint8_t>(v);
    // int{N} keeps every element an int, so the braced list deduces as std::initializer_list<int>
    // instead of failing on mixed types.
    for (int v : {119, 78, 77, 76, 75, int{N}})
        s[i++] = static_cast<uint8_t>(v);
    for (int v = 74; v >= 63; --v)
        s[i++] = static_cast<uint8_t>(v);
    s[i++] = 84;
    s[i++] = N;
    for (int v = 85; v <= 99; ++v)
        s[i++] = static_cast<uint8_t>(v);
    for (int v = 118; v >= 105; --v)
        s[i++] = static_cast<uint8_t>(v);
    return s;
}

}  // namespace

const std::array<uint8_t, kKeyboardLedCount>& KeyboardSnake() {
    static constexpr auto table = PadWith<kKeyboardLedCount>(kSnakeLeds, N, 19);
    return table;
}

// Row 0 holds LED 51 alone; the other rows hold up to 12 LEDs each, with unused slots set to N.
const std::array<LedRow12, kRingCount>& KeyboardRings() {
    static constexpr std::array<LedRow12, kRingCount> table = {{
        {51, N, N, N, N, N, N, N, N, N, N, N},
        {30, 50, 71, 72, 52, 31, N, N, N, N, N, N},
        {8, 29, 49, 70, 91, 92, 93, 73, 53, 32, N, N},
        {7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62},
        {6, 27, 47, 68, 89, 110, 95, 75, 55, 34, 10, 11},
        {5, 26, 46, 67, 88, 108, 111, 112, 56, 35, 12, 125},
        {4, 25, 45, 66, 87, 113, 96, 57, 36, 13, N, N},
        {3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14, N},
        {2, 23, 43, 64, 85, 107, 97, 76, 59, 38, N, N},
        {1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 102},
        {0, 21, 105, 117, 99, 78, 61, 40, N, N, N, N},
        {118, 119, 41, N, N, N, N, N, N, N, N, N},
    }};
    return table;
}

const std::array<uint8_t, kKeyboardLedCount>& KeyboardSweep() {
    static constexpr auto table = PadWith<kKeyboardLedCount>(SweepLeds(), N, 16);
    return table;
}

// Each group has seven slots, and X marks a slot with no LED.
const std::array<std::array<uint8_t, 7>, kTwinkleGroups>& KeyboardTwinkleGroups() {
    static constexpr std::array<std::array<uint8_t, 7>, kTwinkleGroups> table = {{
        {X, X, X, X, X, X, 105},      {X, X, 21, 42, 63, 84, 106},  {X, 0, 22, 43, 64, 85, 107},
        {X, 1, 23, 44, 65, 86, X},    {X, 2, 24, 45, 66, 87, X},    {X, 3, 25, 46, 67, 88, X},
        {X, 4, 26, 47, 68, 89, 108},  {X, X, 27, 48, 69, 90, X},    {X, 5, 28, 49, 70, 91, X},
        {X, 6, 29, 50, 71, 92, 109},  {X, 7, 30, 51, 72, 93, 109},  {X, 8, 31, 52, 73, 94, 110},
        {X, 9, 32, 53, 74, X, 111},   {X, 10, 33, 54, 75, X, X},    {X, 11, 34, 55, X, 95, 112},
        {X, 12, 34, 55, X, 95, 112},  {X, 13, 35, 56, X, X, 113},   {X, 14, 36, 57, X, 96, 114},
        {X, 15, 37, 58, X, X, 115},   {X, 17, 38, 59, 76, 97, 116}, {125, 18, 39, 60, 77, 98, 116},
        {X, 19, 40, 61, 78, 99, 117}, {X, 20, 41, X, 119, 118, X},
    }};
    return table;
}

const std::array<uint8_t, 192>& Twinkle192() {
    static constexpr std::array<uint8_t, 88> kGiven = {
        0,   4,   8,   14,  22,  33,  45,  61,  77,  84,  100, 110, 120, 130, 140, 150, 158, 166,
        175, 182, 191, 204, 220, 234, 255, 248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182,
        176, 170, 164, 158, 152, 146, 140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,
        81,  77,  73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,
        20,  18,  16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1};
    // With a fill count of 0, PadWith adds nothing: the 88 given levels take indexes 0 to 87 and
    // indexes 88 to 191 stay 0.
    static constexpr auto table = PadWith<192>(kGiven, 0, 0);
    return table;
}

const std::array<uint8_t, 139>& KeyboardTwinkleStarts() {
    static constexpr std::array<uint8_t, 139> table = {
        72,  52,  32,  12,  182, 162, 72,  52,  32,  12,  182, 162, 120, 100, 80, 60,  40,  20,
        92,  82,  72,  62,  52,  42,  160, 140, 120, 100, 80,  60,  80,  70,  60, 50,  20,  10,
        90,  30,  0,   160, 130, 100, 50,  30,  10,  180, 160, 140, 32,  22,  12, 2,   182, 172,
        120, 100, 80,  60,  40,  20,  20,  5,   185, 170, 155, 140, 60,  35,  15, 180, 155, 130,
        120, 110, 100, 90,  80,  70,  192, 162, 132, 102, 72,  32,  80,  70,  60, 50,  20,  10,
        100, 95,  90,  85,  80,  75,  90,  80,  70,  60,  50,  40,  140, 110, 80, 50,  20,  180,
        70,  55,  40,  25,  10,  190, 120, 100, 80,  60,  40,  20,  92,  82,  72, 62,  52,  42,
        60,  50,  40,  30,  20,  10,  192, 162, 132, 102, 72,  32,  0};
    return table;
}

// Six slots per row, padded with X where a row has fewer LEDs.
const std::array<std::array<uint8_t, 6>, kOpeningRows>& KeyboardOpeningRows() {
    static constexpr std::array<std::array<uint8_t, 6>, kOpeningRows> table = {{
        {0, 118, X, X, X, X},      {1, 117, X, X, X, X},     {2, 116, X, X, X, X},
        {3, 115, 21, 118, X, X},   {4, 114, 22, 99, X, X},   {5, 113, 23, 98, X, X},
        {6, 112, 24, 97, 42, 119}, {7, 111, 25, 96, 43, 78}, {8, 125, 26, 95, 44, 77},
        {9, 109, 27, 94, 45, 76},  {33, 92, 28, 93, 46, X},  {54, 71, 29, 92, 47, 75},
        {74, 50, 30, 71, 48, 62},  {94, 30, 31, 50, 49, 74}, {93, 31, 52, 30, 50, 73},
        {92, 32, 72, 31, 51, 72},  {71, 33, 71, 52, 52, 71}, {50, 54, 50, 72, 53, X},
        {30, 74, X, X, X, X},      {31, 94, X, X, X, X},
    }};
    return table;
}

const std::array<std::array<uint8_t, 2>, kPairCount>& KeyboardPairs() {
    static constexpr std::array<std::array<uint8_t, 2>, kPairCount> table = {{
        {30, 94},
        {31, 93},
        {32, 92},
        {33, 71},
        {54, 50},
        {74, 30},
        {94, 31},
        {93, 32},
        {92, 33},
        {71, 54},
        {50, 74},
        {51, 73},
        {52, 72},
        {53, 51},
        {73, 52},
        {72, 53},
    }};
    return table;
}

namespace {

// The LED at a cell of the column table when a key sits there, else none.
uint8_t KeyLedAt(int column, int row) {
    // Cells off the grid return N, so callers can probe negative or too-large columns without
    // checking first, as the pattern table does while its lines enter and leave.
    if (column < 0 || column >= static_cast<int>(kKeyboardColumns) || row < 0 ||
        row >= static_cast<int>(kKeyboardRows))
        return N;
    const uint8_t led = KeyboardColumns()[static_cast<size_t>(column)][static_cast<size_t>(row)];
    // A cell whose value is not an LED, or whose LED position has no key, also gives N.
    return IsLed(led) && KeyboardPositionHasKey(led) ? led : N;
}

}  // namespace

const std::array<LedRow12, kPatternRows>& KeyboardPatternTable() {
    // Built on first call, not at compile time; the table then stays fixed.
    static const std::array<LedRow12, kPatternRows> table = [] {
        std::array<LedRow12, kPatternRows> t{};
        constexpr int kHalf = static_cast<int>(kPatternRows / 2);
        for (int p = 0; p < static_cast<int>(kPatternRows); ++p) {
            // Rows lean one column per row; the line starts left of the keyboard
            // so that it enters and leaves it whole.
            const int step = p < kHalf ? p : p - kHalf;
            for (int r = 0; r < static_cast<int>(kKeyboardRows); ++r) {
                // In the first half the line moves right: for p = 3, row 0 leads at column 3 and
                // row 2 at column 1, and row 4 would lead at column -1, which gives N. In the
                // second half the step counts back from the last column and moves left as the row
                // grows.
                const int lead =
                    p < kHalf ? step - r : static_cast<int>(kKeyboardColumns) - 1 - step + r;
                const int trail = p < kHalf ? lead - 1 : lead + 1;
                // Row r fills slots 2r and 2r+1 of the 12-slot row, so each pattern row holds one
                // lead and one trail LED for every keyboard row.
                t[static_cast<size_t>(p)][static_cast<size_t>(2 * r)] = KeyLedAt(lead, r);
                t[static_cast<size_t>(p)][static_cast<size_t>(2 * r + 1)] = KeyLedAt(trail, r);
            }
        }
        return t;
    }();
    return table;
}

const std::vector<uint8_t>& KeyboardSparkKeys() {
    static const std::vector<uint8_t> keys = [] {
        // Walks columns 1 to 14 and rows 1 to 4 in column-major order, leaving out column 0, row 0
        // and the outer cells. Empty and keyless cells are dropped, so the list's length follows
        // the column table.
        std::vector<uint8_t> k;
        for (int c = 1; c <= 14; ++c)
            for (int r = 1; r <= 4; ++r)
                if (const uint8_t led = KeyLedAt(c, r); IsLed(led))
                    k.push_back(led);
        return k;
    }();
    return keys;
}
