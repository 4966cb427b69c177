#include "audio/audio_frame_processor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

std::optional<AudioFrame> AudioFrameProcessor::ProcessAudioFrame(std::span<const int32_t> block) {
    const std::size_t count = std::min(block.size(), kAudioFrameValues);
    std::copy_n(block.begin(), count, frame_.begin());
    ++frameCounter_;
    std::array<uint32_t, kAudioFrameValues> d{};
    for (std::size_t i = 0; i < kAudioFrameValues; ++i) {
        // In 64 bits: the difference of two extreme values does not fit 32.
        d[i] = uint32_t(std::llabs(int64_t(frame_[i]) - int64_t(previous_[i])));
    }
    previous_ = frame_;
    for (std::size_t j = 0; j < kAudioBands; ++j) {
        const std::size_t k = j * kValuesPerBand;
        // Summed in 64 bits and held to the level's range, so that extreme
        // values cannot wrap around to a small level.
        const uint64_t sum = uint64_t(bandLevels_[j]) + d[k] + d[k + 1] + d[k + 2] + d[k + 3];
        bandLevels_[j] = uint32_t(std::min<uint64_t>(sum / 4, UINT32_MAX));
    }
    if (frameCounter_ < 3)
        return std::nullopt;
    frameCounter_ = 0;
    AudioFrame out{};
    for (std::size_t j = 0; j < kAudioBands; ++j)
        out[j] = int32_t(std::min<uint32_t>(bandLevels_[j], INT32_MAX));
    return out;
}
