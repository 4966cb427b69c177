/*
 * Computes the mouse pad's preview frames. The wave steps the caller's phase and colours the frame
 * LED by LED. The zone ripple and the LED ripple both use MoveRing, which marks the base's wave
 * ring into key levels and rotates it on a frame counter. Each ripple then decays every level and
 * lights a zone or a single LED with it. In colourful mode every lit unit advances the phase by
 * 12, but while the ripple's head is lit each unit keeps the colour already in the frame.
 */
#include "devices/mouse_pad_light_effects.h"

#include <algorithm>

#include "devices/light_tables.h"

namespace {

constexpr uint8_t kSpectrumPeriod = 192;
constexpr uint8_t kWavePeriod = 96;
constexpr uint8_t kWaveSpacing = 7;
constexpr uint8_t kRippleSpacing = 12;
constexpr uint8_t kFramesPerMove = 2;  // the ring moves when the counter reaches 2
constexpr size_t kZoneRingEntries = 8;
constexpr size_t kLedRingEntries = 23;

// Alpha scaling of a by b ÷ 256; 255 × 255 gives 254.
uint8_t Scale(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(a * b / 256);
}

bool Forward(const LightInfo& light) {
    return light.fx != 0;
}

Rgb UserColour(const LightInfo& light) {
    return {light.red, light.green, light.blue};
}

void SetLed(LedFrame& leds, size_t i, Rgb colour, uint8_t alpha) {
    if (i < leds.size())
        leds[i] = {colour.r, colour.g, colour.b, alpha};
}

// Indices outside the frame read as black.
Rgb ColourOf(const LedFrame& leds, size_t i) {
    if (i >= leds.size())
        return {};
    return {leds[i].red, leds[i].green, leds[i].blue};
}

// Every third frame the ring marks the levels and moves.
void MoveRing(PadRippleState& s, ReactiveState& reactive, size_t ledCount, size_t entries,
              bool towardsHigher) {
    if (s.frames >= kFramesPerMove) {
        s.frames = 0;
        // Marking uses the frame's LED count, and rotation covers only the first `entries` ring
        // slots.
        reactive.MarkWaveKeys(ledCount);
        RotateWaveEntries(reactive, entries, towardsHigher);
    }
    ++s.frames;
}

// The colourful ripple colour: the phase grows by 12; entries from 192 on wrap.
Rgb NextRippleColour(uint8_t& phase) {
    // The phase wraps as a uint8 at 256, and values 192-255 are folded down by 192; phase 186
    // becomes 198 and picks entry 6.
    phase = static_cast<uint8_t>(phase + kRippleSpacing);
    const auto d = static_cast<uint8_t>(phase >= kSpectrumPeriod ? phase - kSpectrumPeriod : phase);
    return Spectrum()[d];
}

// The level at the head of the ripple: while it is lit the colours stay.
uint8_t HeadLevel(const ReactiveState& reactive, const LightInfo& light, size_t ledCount) {
    // The head is LED 0 when going forward and the last LED otherwise; the index is clamped into
    // keyLevels.
    const size_t head = Forward(light) ? 0 : (ledCount == 0 ? 0 : ledCount - 1);
    return reactive.keyLevels[std::min(head, reactive.keyLevels.size() - 1)];
}

}  // namespace

void RotateWaveEntries(ReactiveState& reactive, size_t count, bool towardsHigher) {
    const size_t n = std::min(count, reactive.wave.size());
    // With fewer than two entries a rotation changes nothing.
    if (n < 2)
        return;
    auto first = reactive.wave.begin();
    // Using n − 1 as the new first element moves the last entry to 0: [a, b, c] becomes [c, a, b].
    if (towardsHigher)
        std::rotate(first, first + static_cast<std::ptrdiff_t>(n - 1),
                    first + static_cast<std::ptrdiff_t>(n));
    else
        std::rotate(first, first + 1, first + static_cast<std::ptrdiff_t>(n));
}

void PadWaveStep(uint8_t& phase, const LightInfo& light, LedFrame& leds) {
    const uint8_t brightness = BrightnessOf(light.light);
    if (light.multiColor) {
        phase = StepPhase(Forward(light), kSpectrumPeriod, phase, 1);
        // The same spacing as the mouse wave, applied to every LED record instead of to zones.
        uint8_t k = static_cast<uint8_t>((phase + 1) % kSpectrumPeriod);
        for (size_t i = 0; i < leds.size(); ++i) {
            SetLed(leds, i, Spectrum()[k], brightness);
            k = static_cast<uint8_t>((k + kWaveSpacing) % kSpectrumPeriod);
        }
    } else {
        phase = StepPhase(Forward(light), kWavePeriod, phase, 1);
        uint8_t k = static_cast<uint8_t>((phase + 1) % kWavePeriod);
        for (size_t i = 0; i < leds.size(); ++i) {
            SetLed(leds, i, UserColour(light), Scale(brightness, Wave96()[k]));
            k = static_cast<uint8_t>((k + kWaveSpacing) % kWavePeriod);
        }
    }
}

void PadZoneRippleStep(uint8_t& phase, PadRippleState& s, ReactiveState& reactive,
                       const LightInfo& light, LedFrame& leds, std::span<const LedPair> zones) {
    phase = StepPhase(Forward(light), kSpectrumPeriod, phase, 1);
    // The zone ripple turns the ring towards higher positions when the direction is backward; the
    // LED ripple uses the opposite rule.
    MoveRing(s, reactive, leds.size(), kZoneRingEntries, !Forward(light));
    const uint8_t brightness = BrightnessOf(light.light);
    // Decided once per frame, before any level decays this frame.
    const bool holdColours = HeadLevel(reactive, light, leds.size()) != 0;
    // Stops at the shorter of the zone list and the key levels.
    for (size_t z = 0; z < zones.size() && z < reactive.keyLevels.size(); ++z) {
        uint8_t& level = reactive.keyLevels[z];
        // The light's selectItem picks the decay variant.
        level = DecayKeyLevel(level, light.selectItem);
        Rgb colour = UserColour(light);
        if (light.multiColor) {
            // Called even while colours are held, so the phase advances by 12 per zone in every
            // colourful frame.
            const Rgb next = NextRippleColour(phase);
            colour = holdColours ? ColourOf(leds, zones[z][0]) : next;
        }
        for (uint8_t led : zones[z])
            SetLed(leds, led, colour, Scale(brightness, level));
    }
}

void PadLedRippleStep(uint8_t& phase, PadRippleState& s, ReactiveState& reactive,
                      const LightInfo& light, LedFrame& leds) {
    phase = StepPhase(Forward(light), kSpectrumPeriod, phase, 1);
    MoveRing(s, reactive, leds.size(), kLedRingEntries, Forward(light));
    const uint8_t brightness = BrightnessOf(light.light);
    const bool holdColours = HeadLevel(reactive, light, leds.size()) != 0;
    // Bounded by both the frame and the key levels, so neither is indexed past its end.
    const size_t count = std::min(leds.size(), reactive.keyLevels.size());
    for (size_t i = 0; i < count; ++i) {
        uint8_t& level = reactive.keyLevels[i];
        level = DecayKeyLevel(level, light.selectItem);
        Rgb colour = UserColour(light);
        if (light.multiColor) {
            const Rgb next = NextRippleColour(phase);
            colour = holdColours ? ColourOf(leds, i) : next;
        }
        SetLed(leds, i, colour, Scale(brightness, level));
    }
}
