/*
 * Feeds interleaved samples to the analyser in pieces that never cross a hop boundary, and emits
 * one frame each time the count of frames reaches the hop size.
 */
#include "audio/companion/frame_pacer.h"

#include <algorithm>

void FramePacer::Push(std::span<const float> interleaved) {
    const auto channels = std::size_t(channels_);
    std::size_t framesLeft = interleaved.size() / channels;
    std::size_t at = 0;
    while (framesLeft > 0) {
        // With a hop of 480 and 300 frames pending, a 1024-frame buffer splits as 180 (emit), 480
        // (emit) and 364 left pending.
        const std::size_t take = std::min(framesLeft, hopFrames_ - pending_);
        analyser_.Push(interleaved.subspan(at * channels, take * channels), channels_);
        at += take;
        framesLeft -= take;
        pending_ += take;
        if (pending_ == hopFrames_) {
            pending_ = 0;
            emit_(analyser_.Frame(), analyser_.Loudness());
        }
    }
}
