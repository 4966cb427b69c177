// The keyboard's 45-byte settings block, as it is written to and read from the
// settings area (command 6 / 5 at profile × 25).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "profiles/profile_records.h"

inline constexpr size_t kKeyboardBlockSize = 45;
inline constexpr size_t kKeyboardBlockStride = 25;
using KeyboardBlock = std::array<uint8_t, kKeyboardBlockSize>;

// Byte 1 of a block: the host keeps the effect it shows (the music effects,
// which only the host draws, are written so).
inline constexpr uint8_t kKeyboardHostEffect = 0xFE;
inline constexpr size_t kKeyboardProfileByte17 = 17;

// `effectCodes`: the device code of each effect of the effect list.
KeyboardBlock BuildKeyboardBlock(uint8_t firstByte, const LightInfo& light,
                                 const KeyboardSystem& system, std::span<const int> effectCodes);

// What the host takes back from a block read from the keyboard.
struct KeyboardBlockValues {
    // The effect index; none when the keyboard leaves the effect to the host
    // (0xFE) or names a code the effect list does not have.
    std::optional<uint8_t> effect;
    uint8_t light = 0, speed = 0, fx = 0, multiColor = 0, red = 0, green = 0, blue = 0;
    uint8_t zzccLedMode = 0, customGroup = 0;
    uint16_t wFlag = 0, key6Flag = 0, winFlag = 0;  // the report rate is not read back
};
KeyboardBlockValues ReadKeyboardBlock(const KeyboardBlock& block, std::span<const int> effectCodes);
