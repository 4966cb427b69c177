// The headset's own lighting preview steps. The wave is its own; the two
// ripples are the mouse pad's, the zone ripple over the headset's seven LED
// pairs. Plain functions over state the headset object owns (frame lock held).
#pragma once

#include <array>
#include <cstdint>

#include "devices/mouse_pad_light_effects.h"
#include "devices/preview_engine.h"
#include "profiles/profile_records.h"

// The headset's 13 LEDs as seven pairs lit together, from the outside in
// (the middle LED stands alone).
inline constexpr std::array<LedPair, 7> kHeadsetPairs = {
    {{0, 12}, {1, 11}, {2, 10}, {3, 9}, {4, 8}, {5, 7}, {6, 6}}};

// Colourful: spectrum entries 16 apart from LED to LED, the phase moving one
// entry a step; single colour: the user colour with the 96-entry wave
// factors 10 apart, the phase moving three entries a step.
void HeadsetWaveStep(uint8_t& phase, const LightInfo& light, LedFrame& leds);
