// A mouse whose key table holds the buttons' factory functions in another
// order than the buttons: 14 slots, two of them spare, and a second copy of
// the middle button's function after the first.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kShuffledSlots = 14;

// Slot by slot: the function each slot holds.
inline constexpr std::array<std::array<uint8_t, 3>, kShuffledSlots> kShuffledTable = {{
    {0x13, 0x01, 0x00},  // 0: button 5, DPI up
    {0xA0, 0x1B, 0x00},  // 1: button 8, game mode
    {0x10, 0x01, 0x00},  // 2: button 0, left
    {0x13, 0x03, 0x00},  // 3: button 7, DPI cycle
    {0x00, 0x00, 0x00},  // 4: spare, disabled
    {0x10, 0x02, 0x00},  // 5: button 1, right
    {0x10, 0x08, 0x00},  // 6: button 4, back
    {0x14, 0x78, 0x02},  // 7: button 10, fire
    {0x10, 0x10, 0x00},  // 8: button 3, forward
    {0x10, 0x04, 0x00},  // 9: button 2, middle
    {0x16, 0x90, 0x01},  // 10: button 9, DPI shift
    {0x13, 0x02, 0x00},  // 11: button 6, DPI down
    {0x10, 0x04, 0x00},  // 12: a second middle
    {0x20, 0x00, 0x04},  // 13: spare, the A key
}};

// The slot of each button in that table.
inline constexpr std::array<uint8_t, 11> kShuffledButtonSlots = {2, 5, 9, 8, 6, 0, 11, 3, 1, 10, 7};

// The 512-byte key table area of the simulated mouse with that table.
inline std::vector<uint8_t> ShuffledKeyTableArea() {
    std::vector<uint8_t> area(512, 0);
    for (size_t slot = 0; slot < kShuffledSlots; ++slot)
        std::copy(kShuffledTable[slot].begin(), kShuffledTable[slot].end(),
                  area.begin() + slot * 3);
    return area;
}
