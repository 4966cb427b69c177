// The keyboard's key positions: the factory function of each of the 170
// positions of its page, and the maps from a position to the keyboard's key
// slot and LED, found by matching the factory functions against the key table
// the keyboard reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kKeyboardPositionCount = 170;
inline constexpr uint8_t kKeyboardUnmapped = 0xFF;  // no slot, no LED

struct KeyTriple {
    uint8_t category = 0, param1 = 0, param2 = 0;
    bool operator==(const KeyTriple&) const = default;
    uint32_t Packed() const {
        return static_cast<uint32_t>(category) << 16 | static_cast<uint32_t>(param1) << 8 | param2;
    }
};

// The factory function of position j (0..169); (0x20, 0, 0) for a position
// without a key and for j out of range.
KeyTriple KeyboardFactoryTriple(size_t position);
// The position carries a key (its factory function is not (0x20, 0, 0)).
bool KeyboardPositionHasKey(size_t position);

// The keyboard's LEDs in 23 columns of 6 rows, left to right and each column
// top to bottom; kKeyboardNoLed where a column has no LED in a row. LED n sits
// under key position n, so the table also places the keys of the picture.
inline constexpr size_t kKeyboardColumns = 23;
inline constexpr size_t kKeyboardRows = 6;
inline constexpr uint8_t kKeyboardNoLed = 170;
using KeyboardColumnTable = std::array<std::array<uint8_t, kKeyboardRows>, kKeyboardColumns>;
const KeyboardColumnTable& KeyboardColumns();

struct KeyboardCell {
    int column = -1;  // -1: not in the table
    int row = -1;
};
// The first cell of the column table holding `index`.
KeyboardCell KeyboardCellOf(size_t index);

struct KeyboardPositionMaps {
    std::array<uint8_t, kKeyboardPositionCount> slot{};  // kKeyboardUnmapped: none
    std::array<uint8_t, kKeyboardPositionCount> led{};   // kKeyboardUnmapped: none
};

// For each position the first of `slots` key slots of `keyTable` (three bytes
// each) holding the position's factory function, and that slot's entry of
// `ledMap`. Slots beyond either table are not looked at; a slot beyond the LED
// map gives no LED.
KeyboardPositionMaps BuildKeyboardPositionMaps(std::span<const uint8_t> keyTable, size_t slots,
                                               std::span<const uint8_t> ledMap);

// The same for a keyboard whose map was learned before. The key table shows
// factory functions only until keys are given others; then a key's slot no
// longer says whose it is. So the slots learned from the factory functions
// (`learned`, one per position, kKeyboardUnmapped: unknown) are kept while
// they lie below `slots` and no other key claims the same slot, unless the
// table shows the factory function of every key so kept again and some kept slot holds
// another key's factory function that its own key was not given (`given`: the
// three bytes each position was last sent, as PlanKeyTable places them; a
// shorter span: unknown): then the table is laid out otherwise than learned
// and those slots are found again. A position still without a slot takes the
// first slot no key has taken that holds its factory function.
KeyboardPositionMaps BuildKeyboardPositionMaps(
    std::span<const uint8_t> keyTable, size_t slots, std::span<const uint8_t> ledMap,
    const std::array<uint8_t, kKeyboardPositionCount>& learned, std::span<const KeyTriple> given);
