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
