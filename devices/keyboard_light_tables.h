// Constant layout tables of the keyboard's lighting effects: the snake, the
// rings around the middle of the keyboard, the sweep, the twinkle groups, the
// opening show, and the tables of the flash-pattern and spark effects. LED
// indexes 0-169; kKeyboardNoLed (170) or kNoLed255 (255) mean no LED.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/keyboard_layout.h"

inline constexpr uint8_t kNoLed255 = 255;
inline constexpr size_t kKeyboardLedCount = 170;
inline constexpr size_t kSnakeLength = 126;  // the snake sequence; the rest is padding
inline constexpr size_t kRingCount = 12;
inline constexpr size_t kTwinkleGroups = 23;
inline constexpr size_t kOpeningRows = 20;
inline constexpr size_t kPairCount = 16;
inline constexpr size_t kPatternRows = 52;
inline constexpr size_t kPatternWidth = 12;
inline constexpr size_t kSparkKeys = 6;  // keys lit per frame of the spark effect

using LedRow12 = std::array<uint8_t, 12>;

// 170 bytes: the LEDs row by row in alternating direction (107), "none" 19
// times, then 0 44 times.
const std::array<uint8_t, kKeyboardLedCount>& KeyboardSnake();
// 12 rings around LED 51, "none" filling the short rings.
const std::array<LedRow12, kRingCount>& KeyboardRings();
// The order in which the sweep effect lights the LEDs (170 entries).
const std::array<uint8_t, kKeyboardLedCount>& KeyboardSweep();
// 23 groups of 7 LEDs of the twinkle effects (255: none).
const std::array<std::array<uint8_t, 7>, kTwinkleGroups>& KeyboardTwinkleGroups();
// The twinkle curve: 192 entries.
const std::array<uint8_t, 192>& Twinkle192();
// The start levels of the slow twinkle, 139 entries (6 per group, overlapping).
const std::array<uint8_t, 139>& KeyboardTwinkleStarts();
// The opening show: 20 rows of up to six LEDs (255: none), and its 16 pairs.
const std::array<std::array<uint8_t, 6>, kOpeningRows>& KeyboardOpeningRows();
const std::array<std::array<uint8_t, 2>, kPairCount>& KeyboardPairs();
// The flash-pattern effect: 52 rows of 12 LEDs (170: none). Rows 0-25 run two
// adjacent diagonal lines from the left edge to the right, rows 26-51 back.
const std::array<LedRow12, kPatternRows>& KeyboardPatternTable();
// The keys the spark effect picks from: every key of the number and letter
// rows of the main block (columns 1-14, rows 1-4).
const std::vector<uint8_t>& KeyboardSparkKeys();

// True when `led` names an LED of the frame (not 170, not 255).
inline bool IsLed(uint8_t led) {
    return led < kKeyboardNoLed;
}
