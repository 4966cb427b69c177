/*
 * Advances a custom effect by one pass. RunCustomStep counts ticks in CustomRunnerState and
 * redraws the LED frame only when the current step's tick threshold is reached, while flash
 * toggles by time; it moves to the next step once the step's time has passed.
 * CustomPassesUntilChange reads the same state without changing it and tells how many passes of
 * tickMs go by before a call would redraw or end the step. Both use Threshold, FlashPeriodMs and
 * the step time in the same way, so a change to one must be matched in the other.
 */
#include "devices/custom_runner.h"

#include <algorithm>

#include "devices/light_tables.h"

namespace {

// Cycle mode uses this table instead of TicksOf: speed 0 waits 5 ticks, speed 4 waits 1, and
// higher speeds are clamped to 4.
constexpr uint8_t kCycleTicks[5] = {5, 4, 3, 2, 1};

uint8_t Threshold(const EffectStep& step) {
    return step.mode == 5 ? kCycleTicks[std::min<uint8_t>(step.speed, 4)] : TicksOf(step.speed);
}

void Fill(LedFrame& leds, Rgb c, uint8_t alpha) {
    for (LedColour& led : leds)
        led = {c.r, c.g, c.b, alpha};
}

void DrawWave(CustomRunnerState& s, const EffectStep& step, LedFrame& leds) {
    s.phase = static_cast<uint8_t>((s.phase + 1) % 192);
    unsigned d;
    // The start index depends on direction. With direction set, phase 5 gives 187, and phase 0
    // would give 192, kept at 191. Otherwise phase 5 gives 6, and phase 191 wraps to 0.
    if (step.direction) {
        d = 192u - s.phase;
        if (d == 192)
            d = 191;
    } else {
        d = s.phase + 1u;
        if (d == 192)
            d = 0;
    }
    const uint8_t bright = BrightnessOf(step.brightness);
    for (LedColour& led : leds) {
        if (step.multiColor) {
            const Rgb c = Spectrum()[d];
            led = {c.r, c.g, c.b, bright};
            d = (d + 12) % 192;
        } else {
            // A single colour is scaled by Wave96, with each LED 12 entries further along a
            // 96-entry wave; d = 6 gives index 18 for the first LED.
            const unsigned index = (d + 12) % 96;
            led = {step.red, step.green, step.blue,
                   static_cast<uint8_t>(bright * Wave96()[index] / 256)};
            d = index;
        }
    }
}

}  // namespace

void RunCustomStep(CustomRunnerState& s, const std::vector<EffectStep>& steps, uint8_t deviceSpeed,
                   LedFrame& leds, uint64_t nowMs) {
    // The counter is reset before the empty check, so a list that became shorter is never read
    // past its end.
    if (s.stepCounter >= steps.size())
        s.stepCounter = 0;
    if (steps.empty()) {
        StepOff(leds);
        return;
    }
    // Set on the first pass only; later starts are set where the step changes below.
    if (!s.stepStarted) {
        s.stepStartMs = nowMs;
        s.stepStarted = true;
    }
    const EffectStep& step = steps[s.stepCounter];
    // The tick wraps to 0 instead of reaching 255, so it stays within 0 to 254.
    s.tick = static_cast<uint8_t>(s.tick + 1 == 255 ? 0 : s.tick + 1);
    const uint8_t bright = BrightnessOf(step.brightness);
    const Rgb stepColour{step.red, step.green, step.blue};
    const bool due = s.tick >= Threshold(step);
    switch (step.mode) {
        case 0:  // breathing
            if (due) {
                s.tick = 0;
                s.phase = static_cast<uint8_t>((s.phase + 1) % 128);
                Fill(leds, step.multiColor ? Spectrum()[0] : stepColour,
                     static_cast<uint8_t>(Curve128()[s.phase] * bright / 256));
            }
            break;
        case 1:  // static
            if (due) {
                s.tick = 0;
                Fill(leds, stepColour, bright);
            }
            break;
        case 2:  // flash: a frame every pass
            s.phase = static_cast<uint8_t>((s.phase + 1) % 128);
            if (due)
                s.tick = 0;
            // The state toggles once the device speed's flash period has passed, or when the clock
            // is behind the last toggle.
            if (nowMs - s.lastToggleMs >= FlashPeriodMs(deviceSpeed) || nowMs < s.lastToggleMs) {
                s.on = !s.on;
                s.lastToggleMs = nowMs;
                // The flash colour is taken from the spectrum 14 entries past the phase: phase 10
                // gives entry 24.
                s.flashColourIndex = static_cast<uint8_t>(s.phase + 14 >= 192 ? 0 : s.phase + 14);
            }
            if (s.on) {
                Fill(leds, step.multiColor ? Spectrum()[s.flashColourIndex] : stepColour, bright);
            } else {
                StepOff(leds);
            }
            // This tells CustomPassesUntilChange that the step's first frame is out; the step
            // change below clears it.
            s.flashDrawn = true;
            break;
        case 4:  // spectrum wave
            if (due) {
                s.tick = 0;
                DrawWave(s, step, leds);
            }
            break;
        case 5:  // spectrum cycle
            if (due) {
                s.tick = 0;
                s.phase = static_cast<uint8_t>((s.phase + 1) % 192);
                Fill(leds, Spectrum()[s.phase], bright);
            }
            break;
        default:  // 3 and unknown modes draw nothing
            break;
    }
    // A step ends strictly after its time, and a negative time counts as 0. A 1000 ms step started
    // at 5000 ends on the first pass at 6001 or later.
    if (nowMs - s.stepStartMs > static_cast<uint64_t>(std::max(step.time, 0))) {
        s.stepCounter = (s.stepCounter + 1) % steps.size();
        s.stepStartMs = nowMs;
        s.flashDrawn = false;
    }
}

uint32_t CustomPassesUntilChange(const CustomRunnerState& s, const std::vector<EffectStep>& steps,
                                 uint8_t deviceSpeed, uint64_t nowMs, uint32_t tickMs) {
    // Without steps, or before the first run, the next pass is needed to start a step.
    if (steps.empty() || !s.stepStarted)
        return 1;
    const EffectStep& step = steps[s.stepCounter < steps.size() ? s.stepCounter : 0];
    auto passesUntil = [&](uint64_t atMs) -> uint32_t {
        if (atMs <= nowMs)
            return 1;
        // Rounds up: 25 ms ahead at tickMs 10 gives 3 passes.
        return static_cast<uint32_t>((atMs - nowMs + tickMs - 1) / tickMs);
    };
    // The step ends after its time.
    uint32_t passes =
        passesUntil(s.stepStartMs + static_cast<uint64_t>(std::max(step.time, 0)) + 1);
    switch (step.mode) {
        case 0:
        case 1:
        case 4:
        case 5: {
            const uint8_t threshold = Threshold(step);
            // The next call adds 1 to the tick before comparing, so threshold minus tick passes
            // are needed: tick 1 with threshold 4 draws on the third pass.
            passes = std::min<uint32_t>(passes, s.tick + 1u >= threshold ? 1u : threshold - s.tick);
            break;
        }
        case 2:
            // A flashing step draws on its first pass, then again at each toggle.
            if (!s.flashDrawn)
                return 1;
            passes = std::min(passes, passesUntil(s.lastToggleMs + FlashPeriodMs(deviceSpeed)));
            break;
        default:
            break;
    }
    // Never 0, so a caller always makes at least one pass.
    return std::max<uint32_t>(passes, 1);
}
