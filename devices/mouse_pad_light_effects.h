// The mouse pad's own lighting preview steps: the wave, the zone ripple over
// its seven zones of two LEDs and the LED ripple over all its LEDs. Plain
// functions over state the pad object owns (its frame lock held); no threads,
// no clock. `light` is the light state ("Light" brightness, "Fx" direction,
// non-zero = forward, "MultiColor", user colour, "SelectItem" as the decay
// variant); the phase is the device base's preview phase.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/preview_engine.h"
#include "profiles/profile_records.h"

inline constexpr size_t kPadLedCount = 15;
inline constexpr size_t kPadZoneCount = 7;
// Zone z lights LEDs 1 + z and 14 - z; LED 0 belongs to no zone.
inline constexpr std::array<std::array<uint8_t, 2>, kPadZoneCount> kPadZones = {
    {{1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}}};

// What the ripples share between frames besides the base's reactive state.
struct PadRippleState {
    uint8_t frames = 0;  // the frame counter: the wave ring moves every third frame
};

// Colourful: spectrum entries 7 apart from LED to LED; single colour: the
// user colour with the 96-entry wave factors, 7 entries apart.
void PadWaveStep(uint8_t& phase, const LightInfo& light, LedFrame& leds);
// The wave ring marks levels at 255 and moves one place every third frame
// (its first 8 entries), each zone's level decays and lights both LEDs of the
// zone.
// `zones` are the LED pairs lit together (the headset has its own).
using LedPair = std::array<uint8_t, 2>;
void PadZoneRippleStep(uint8_t& phase, PadRippleState& s, ReactiveState& reactive,
                       const LightInfo& light, LedFrame& leds,
                       std::span<const LedPair> zones = kPadZones);
// The same LED by LED over the first 23 entries of the ring, turning the other way.
void PadLedRippleStep(uint8_t& phase, PadRippleState& s, ReactiveState& reactive,
                      const LightInfo& light, LedFrame& leds);

// Rotates the first `count` entries of the ring one place: towards higher
// positions (the last moves to 0) or towards lower ones (0 moves to the last).
void RotateWaveEntries(ReactiveState& reactive, size_t count, bool towardsHigher);
