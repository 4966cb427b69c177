// The mouse pad's 21-byte settings block and the pad object's mirror of it.
// The mirror holds the effect as an index of the pad's effect list and the
// speed as a level (0 slow - 4 fast); on the wire the effect is the pad's mode
// number and the speed is reversed (4 - level). The pad writes the block with
// command 6 at profile × 64 and reads it back with command 5 as 45 bytes at
// profile × 25, of which the first 21 are the block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "profiles/profile_records.h"

inline constexpr size_t kPadBlockSize = 21;
inline constexpr size_t kPadReadLength = 45;
inline constexpr size_t kPadReadStride = 25;
inline constexpr size_t kPadWriteStride = 64;
inline constexpr uint8_t kPadMaxLevel = 4;  // brightness and speed levels 0-4
using PadBlock = std::array<uint8_t, kPadBlockSize>;

// Bytes of the block.
inline constexpr size_t kPadByteProfile = 0;
inline constexpr size_t kPadByteEffect = 1;
inline constexpr size_t kPadByteBrightness = 2;
inline constexpr size_t kPadByteSpeed = 3;
inline constexpr size_t kPadByteDirection = 4;
inline constexpr size_t kPadByteMultiColor = 5;
inline constexpr size_t kPadByteRed = 6;

// Speed level <-> wire byte. A level or byte above 4 counts as 4 (the byte
// then reads as the slowest level instead of a wrapped number).
uint8_t PadSpeedToWire(uint8_t level);
uint8_t PadSpeedFromWire(uint8_t wire);

// The block sent for a mirror: the mode number of the mirror's effect (an
// index without one of its own, user-defined effects among them, is sent as
// effect 0's mode number) and the reversed speed; the other bytes as the
// mirror holds them.
PadBlock PadWireBlock(const PadBlock& mirror, std::span<const int> modes);

// The mirror for a block read from the pad (the first 21 bytes of `wire`):
// byte 0 the active profile, byte 1 the index of the first effect with the
// mode number read (unchanged when none has it), byte 3 the speed level.
PadBlock PadMirrorOf(std::span<const uint8_t> wire, uint8_t activeProfile,
                     std::span<const int> modes);

// Takes effect, brightness, speed, direction, colourful flag and colour of a
// light state into the mirror; bytes 0 and 9-20 stay as they were.
void PutLightInMirror(PadBlock& mirror, const LightInfo& light);

// The other way: the light state of what the device holds, over `light` (its
// other fields stay). An effect byte that is not an index of the list of
// `effectCount` effects (a mode number the list does not know) leaves the
// light state's effect as it was.
LightInfo LightOfMirror(const PadBlock& mirror, LightInfo light, size_t effectCount);
