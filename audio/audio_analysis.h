// The companion's analysis: from the samples it captured to the audio frame
// and the colour block that the application hands to the keyboards. Plain
// C++ over FFTW3; no audio system and no toolkit, so it is tested with
// synthesized tones.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// An audio frame: the first kAudioBandValues values are the magnitudes of 125
// log-spaced slices from kLowestHz to kHighestHz, grouped five to a band (25
// bands); the rest are zero. Each magnitude is 0 (at or below -80 dB of full
// scale) to kFullScaleValue (a full-scale sine), linear in decibels.
inline constexpr std::size_t kAudioFrameValues = 500;
inline constexpr std::size_t kAudioBands = 25;
inline constexpr std::size_t kValuesPerBand = 5;
inline constexpr std::size_t kAudioBandValues = kAudioBands * kValuesPerBand;
inline constexpr std::size_t kColourBlockValues = 6;
inline constexpr double kLowestHz = 40.0;
inline constexpr double kHighestHz = 16000.0;
inline constexpr int32_t kFullScaleValue = 2000;
inline constexpr double kFloorDb = -80.0;
// Colour levels as the music window's sliders give them.
inline constexpr int kMaxColourLevel = 9;

using AudioFrame = std::array<int32_t, kAudioFrameValues>;
using ColourBlock = std::array<int32_t, kColourBlockValues>;

// A colour as levels 0..kMaxColourLevel (values above are taken as the maximum).
struct StyleColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The frequency range [low, high) of slice `index` (0..124).
struct SliceRange {
    double lowHz = 0;
    double highHz = 0;
};
SliceRange SliceFrequencies(std::size_t index);

// The colour block for `colour` at `loudness` (0..1): red, green and blue
// 0..255 in values 0, 1 and 2 (the style's level scaled to 255, times the
// loudness), the loudness in thousandths in value 3, values 4 and 5 zero.
ColourBlock MakeColourBlock(const StyleColour& colour, double loudness);

class AudioAnalyser {
  public:
    // Analyses the last `windowSize` mono samples (a power of two) of a
    // stream at `sampleRate` Hz.
    explicit AudioAnalyser(int sampleRate, std::size_t windowSize = 2048);
    ~AudioAnalyser();
    AudioAnalyser(const AudioAnalyser&) = delete;
    AudioAnalyser& operator=(const AudioAnalyser&) = delete;

    int SampleRate() const { return sampleRate_; }
    // Appends interleaved float samples of `channels` channels (mixed to mono).
    void Push(std::span<const float> interleaved, int channels);
    // The frame of the latest window and the loudness (0..1, the window's RMS
    // level mapped from -60..0 dB of full scale).
    AudioFrame Frame();
    double Loudness() const;
    // Forgets every sample pushed so far.
    void Reset();

  private:
    struct Plan;
    int sampleRate_;
    std::size_t windowSize_;
    std::vector<float> history_;  // ring of the last windowSize_ mono samples
    std::size_t writePos_ = 0;
    std::vector<double> window_;  // Hann coefficients
    std::unique_ptr<Plan> plan_;
    // Per slice, the FFT bins it takes the largest magnitude of.
    std::vector<std::pair<std::size_t, std::size_t>> sliceBins_;
};
