// Cuts the captured samples into hops of `hopFrames` frames: after each full
// hop the analyser's latest window becomes one audio frame (every 10 ms at
// 480 frames of 48 kHz, however PipeWire sizes its buffers).
#pragma once

#include "audio/audio_analysis.h"

#include <functional>
#include <span>

class FramePacer {
  public:
    using Emit = std::function<void(const AudioFrame& frame, double loudness)>;
    FramePacer(AudioAnalyser& analyser, int channels, std::size_t hopFrames, Emit emit)
        : analyser_(analyser), channels_(channels), hopFrames_(hopFrames), emit_(std::move(emit)) {}

    void Push(std::span<const float> interleaved);
    // Drops a partial hop (after a pause).
    void Reset() { pending_ = 0; }

  private:
    AudioAnalyser& analyser_;
    int channels_;
    std::size_t hopFrames_;
    Emit emit_;
    std::size_t pending_ = 0;  // frames pushed since the last emitted frame
};
