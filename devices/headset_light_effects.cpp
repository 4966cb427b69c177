/*
 * Moves the headset's wave preview on by one step: StepPhase advances the shared phase, then each
 * LED reads the spectrum or the wave table at an offset that grows with its index.
 */
#include "devices/headset_light_effects.h"

#include "devices/light_tables.h"

namespace {

constexpr uint8_t kSpectrumPeriod = 192;
constexpr uint8_t kWavePeriod = 96;
constexpr unsigned kSpectrumSpacing = 16;
constexpr unsigned kWaveSpacing = 10;
constexpr uint8_t kWaveStep = 3;

}  // namespace

void HeadsetWaveStep(uint8_t& phase, const LightInfo& light, LedFrame& leds) {
    const uint8_t brightness = BrightnessOf(light.light);
    const bool forward = light.fx != 0;
    if (light.multiColor) {
        phase = StepPhase(forward, kSpectrumPeriod, phase, 1);
        for (size_t i = 0; i < leds.size(); ++i) {
            // Worked example: phase 10 and LED 2 give (10 + 1 + 32) % 192 = 43.
            const Rgb c = Spectrum()[(phase + 1u + kSpectrumSpacing * i) % kSpectrumPeriod];
            leds[i] = {c.r, c.g, c.b, brightness};
        }
        return;
    }
    phase = StepPhase(forward, kWavePeriod, phase, kWaveStep);
    for (size_t i = 0; i < leds.size(); ++i) {
        const uint8_t factor = Wave96()[(phase + kWaveSpacing * i) % kWavePeriod];
        leds[i] = {light.red, light.green, light.blue,
                   static_cast<uint8_t>(brightness * factor / 256)};
    }
}
