/*
 * Averages per-band steps from the 25 levels and fires a beat each time the accumulated steps
 * exceed the threshold.
 */
#include "audio/audio_beat.h"

#include <algorithm>

#include "audio/audio_analysis.h"

int AudioBeat::Step(std::span<const int32_t> levels) {
    int64_t sum = 0;
    const std::size_t count = std::min(levels.size(), kAudioBands);
    for (std::size_t i = 0; i < kAudioBands; ++i) {
        const int64_t v = i < count ? levels[i] : 0;
        // In 64 bits: v × 600 does not fit 32 for large levels.
        int64_t t = 600 - v * 600 / 2000;
        if (t < 0)
            t = 500;
        sum += t;
    }
    const int64_t s = sum / int64_t(kAudioBands);
    // Every level at 2000 gives s = 0 and a step of 25; silence gives s = 600 and a step of 0.
    return int(25 - s * 25 / 600);
}

bool AudioBeat::Feed(std::span<const int32_t> levels) {
    accumulator_ += Step(levels);
    // Reaching exactly 70 does not fire.
    if (accumulator_ <= kBeatThreshold)
        return false;
    accumulator_ = 0;
    return true;
}
