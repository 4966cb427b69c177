/*
 * Draws per-LED overlay effects from a light list onto an LED frame, with item i driving LED i up
 * to kOverlayLedLimit. DrawOverlays runs one pass per mode, and each pass writes only the LEDs
 * whose item has that mode. Breathing, cycle and flash keep per-LED counters in OverlayState
 * between frames. Speed-derived periods are read only on a reset frame, so a changed speed takes
 * hold at the next reset.
 */
#include "devices/overlay_effects.h"

#include <algorithm>

#include "devices/light_tables.h"

namespace {

enum OverlayMode : uint8_t { kBreathing = 0, kStatic = 1, kFlash = 2, kCycle = 3, kOff = 4 };

size_t DrawnCount(const std::vector<LightListItem>& items, const LedFrame& leds) {
    // The item count, the frame size and the limit all bound each pass, so extra items or LEDs are
    // ignored.
    return std::min({items.size(), leds.size(), kOverlayLedLimit});
}

void Breathing(OverlayState& st, const std::vector<LightListItem>& items, LedFrame& leds,
               bool reset) {
    if (reset)
        for (auto& l : st.leds)
            l.breathPhase = l.breathColour = 0;
    for (size_t i = 0; i < DrawnCount(items, leds); ++i) {
        const LightListItem& it = items[i];
        if (it.mode != kBreathing || !it.valid)
            continue;
        OverlayState::Led& l = st.leds[i];
        // The phase climbs by speed + 4 each frame and wraps at 128, which moves the colour index
        // on. With speed 0 a breath lasts 32 frames (0, 4, … 124).
        const unsigned phase = l.breathPhase + it.speed + 4u;
        if (phase >= 128) {
            l.breathPhase = 0;
            l.breathColour =
                static_cast<uint8_t>(l.breathColour + 1 > 192 ? 191 : l.breathColour + 1);
        } else {
            l.breathPhase = static_cast<uint8_t>(phase);
        }
        const Rgb c = it.multiColor ? Spectrum()[l.breathColour] : Rgb{it.red, it.green, it.blue};
        // Alpha is the curve value scaled by brightness, so curve 128 at brightness 255 gives 127.
        leds[i] = {
            c.r, c.g, c.b,
            static_cast<uint8_t>(Curve128()[l.breathPhase] * BrightnessOf(it.brightness) / 256)};
    }
}

void Static(const std::vector<LightListItem>& items, LedFrame& leds) {
    for (size_t i = 0; i < DrawnCount(items, leds); ++i) {
        const LightListItem& it = items[i];
        if (it.mode == kStatic)
            leds[i] = {it.red, it.green, it.blue, BrightnessOf(it.brightness)};
    }
}

void Cycle(OverlayState& st, const std::vector<LightListItem>& items, LedFrame& leds, bool reset) {
    for (size_t i = 0; i < DrawnCount(items, leds); ++i) {
        const LightListItem& it = items[i];
        if (it.mode != kCycle || !it.valid)
            continue;
        OverlayState::Led& l = st.leds[i];
        if (reset) {
            l.cycleThreshold = TicksOf(it.speed);
            l.cycleCounter = 0;
            l.cycleColour = 0;
        }
        // The colour steps once every cycleThreshold frames and wraps from 191 to 0. The colour
        // always comes from the spectrum, whatever multiColor says.
        if (++l.cycleCounter >= l.cycleThreshold) {
            l.cycleCounter = 0;
            l.cycleColour = static_cast<uint8_t>(l.cycleColour + 1 > 191 ? 0 : l.cycleColour + 1);
        }
        const Rgb c = Spectrum()[l.cycleColour];
        leds[i] = {c.r, c.g, c.b, BrightnessOf(it.brightness)};
    }
}

void Flash(OverlayState& st, const std::vector<LightListItem>& items, LedFrame& leds, bool reset,
           uint64_t nowMs) {
    // Timers run for every item up to the limit, not only for items with a frame LED, hence the
    // leds.size() check below.
    const size_t timers = std::min(items.size(), kOverlayLedLimit);
    for (size_t i = 0; i < timers; ++i) {
        const LightListItem& it = items[i];
        OverlayState::Led& l = st.leds[i];
        if (reset) {
            l.flashPeriodMs = FlashPeriodMs(it.speed);
            l.flashLastMs = 0;
            l.flashOn = false;
            l.flashColour = 0;
        }
        // Every item keeps its own timer, whatever its mode.
        if (nowMs - l.flashLastMs >= l.flashPeriodMs || nowMs < l.flashLastMs) {
            l.flashOn = !l.flashOn;
            l.flashLastMs = nowMs;
            // Each toggle moves the flash colour on by 14 and wraps to 0 past 191, so 182 goes to
            // 0. A clock that went back also forces a toggle.
            l.flashColour = static_cast<uint8_t>(l.flashColour + 14 > 191 ? 0 : l.flashColour + 14);
        }
        if (it.mode != kFlash || i >= leds.size())
            continue;
        if (!l.flashOn) {
            // The off half blanks the LED entirely.
            leds[i] = {};
            continue;
        }
        const Rgb c = it.multiColor ? Spectrum()[l.flashColour] : Rgb{it.red, it.green, it.blue};
        leds[i] = {c.r, c.g, c.b, BrightnessOf(it.brightness)};
    }
}

void Off(const std::vector<LightListItem>& items, LedFrame& leds) {
    for (size_t i = 0; i < DrawnCount(items, leds); ++i)
        if (items[i].mode == kOff)
            leds[i] = {};
}

}  // namespace

void DrawOverlays(OverlayState& state, const std::vector<LightListItem>& items, LedFrame& leds,
                  bool reset, uint64_t nowMs) {
    // A reset frame draws only breathing, cycle and flash items. Static and off LEDs keep whatever
    // the frame already held.
    if (reset) {
        Breathing(state, items, leds, true);
        Cycle(state, items, leds, true);
        Flash(state, items, leds, true, nowMs);
        return;
    }
    Breathing(state, items, leds, false);
    Static(items, leds);
    Cycle(state, items, leds, false);
    Flash(state, items, leds, false, nowMs);
    Off(items, leds);
}

bool OverlaysAnimate(const std::vector<LightListItem>& items, size_t ledCount) {
    const size_t n = std::min({items.size(), ledCount, kOverlayLedLimit});
    for (size_t i = 0; i < n; ++i) {
        const LightListItem& it = items[i];
        // A flash item counts even when it is not valid, since Flash draws it regardless. A list
        // of only static and off items gives false.
        if ((it.mode == kBreathing || it.mode == kCycle) && it.valid)
            return true;
        if (it.mode == kFlash)
            return true;
    }
    return false;
}
