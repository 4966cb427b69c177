/*
 * Builds what is sent to the headset's LEDs. HeadsetLightValues reduces a frame to 39 scaled
 * component values, and MakeHeadsetLightReports packs those values into the twelve reports in
 * sending order.
 */
#include "devices/headset_light_output.h"

#include <algorithm>

namespace {

constexpr uint8_t kGroups[] = {0x22, 0x44};
constexpr uint8_t kFirstSelector = 0xAA;  // + component (0 red, 1 green, 2 blue), + 3 for LEDs 7-12
constexpr size_t kLedsInFirstHalf = 7;
constexpr size_t kValueOffset = 4;

uint8_t Scaled(uint8_t component, uint8_t alpha) {
    // Worked example: component 255 at alpha 255 gives 255 × 255 / 256 = 254, which is then capped
    // to 247.
    return static_cast<uint8_t>(std::min<unsigned>(component * alpha / 256u, kHeadsetLightMax));
}

}  // namespace

LightImage HeadsetLightValues(const LedFrame& frame) {
    // The image always holds 39 values, so a frame with fewer LEDs leaves zeros in the missing
    // slots and one with more is cut at 13.
    LightImage values(3 * kHeadsetLedCount, 0);
    const size_t count = std::min(frame.size(), kHeadsetLedCount);
    for (size_t i = 0; i < count; ++i) {
        const LedColour& c = frame[i];
        values[i] = Scaled(c.red, c.alpha);
        values[kHeadsetLedCount + i] = Scaled(c.green, c.alpha);
        values[2 * kHeadsetLedCount + i] = Scaled(c.blue, c.alpha);
    }
    return values;
}

HeadsetLightReports MakeHeadsetLightReports(const LightImage& values) {
    HeadsetLightReports reports{};
    size_t n = 0;
    // Component is the outer loop, then group, then half, so reports 0-3 are red: 0x22 with LEDs
    // 0-6, 0x22 with LEDs 7-12, 0x44 with LEDs 0-6 and 0x44 with LEDs 7-12.
    for (size_t component = 0; component < 3; ++component) {
        for (uint8_t group : kGroups) {
            for (size_t half = 0; half < 2; ++half) {
                HeadsetLightReport& r = reports[n++];
                r[0] = kHeadsetLightReportId;
                r[1] = group;
                // Worked example: green (1) in the second half gives 0xAA + 1 + 3 = 0xAE.
                r[2] = static_cast<uint8_t>(kFirstSelector + component + 3 * half);
                const size_t first = half == 0 ? 0 : kLedsInFirstHalf;
                // The first half fills bytes 4-10 and the second fills bytes 4-9, so the last
                // bytes of each report stay 0.
                const size_t last = half == 0 ? kLedsInFirstHalf : kHeadsetLedCount;
                for (size_t led = first; led < last; ++led) {
                    const size_t v = component * kHeadsetLedCount + led;
                    // An image shorter than 39 values leaves those report bytes at 0.
                    if (v < values.size())
                        r[kValueOffset + led - first] = values[v];
                }
            }
        }
    }
    return reports;
}
