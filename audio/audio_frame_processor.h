// The application's side of the audio frames: each frame from the companion
// is compared with the one before it, and the change of four values of each
// group of five feeds that band's running level; every third frame the 25
// levels (then 475 zeros) are handed to the first keyboard.
#pragma once

#include "audio/audio_analysis.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class AudioFrameProcessor {
  public:
    // Takes one frame (values beyond the 500th are ignored; a shorter frame
    // leaves the rest of the frame buffer as it was). The block to hand on
    // when this frame is the third since the last one handed on.
    std::optional<AudioFrame> ProcessAudioFrame(std::span<const int32_t> block);

    const std::array<uint32_t, kAudioBands>& BandLevels() const { return bandLevels_; }

  private:
    AudioFrame frame_{};
    AudioFrame previous_{};
    std::array<uint32_t, kAudioBands> bandLevels_{};
    int frameCounter_ = 0;
};
