// The companion's analysis against synthesized signals.
#include "audio/audio_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;

// `seconds` of a sine at `hz` with peak `amplitude`, as `channels` interleaved channels.
std::vector<float> Tone(double hz, double amplitude, double seconds, int channels = 2) {
    const auto frames = std::size_t(seconds * kRate);
    std::vector<float> out(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / kRate));
        for (int c = 0; c < channels; ++c)
            out[i * std::size_t(channels) + std::size_t(c)] = v;
    }
    return out;
}

// The band whose values sum highest.
std::size_t LoudestBand(const AudioFrame& frame) {
    std::size_t best = 0;
    int64_t bestSum = -1;
    for (std::size_t b = 0; b < kAudioBands; ++b) {
        int64_t sum = 0;
        for (std::size_t k = 0; k < kValuesPerBand; ++k)
            sum += frame[b * kValuesPerBand + k];
        if (sum > bestSum) {
            bestSum = sum;
            best = b;
        }
    }
    return best;
}

TEST(AudioAnalysis, SlicesCoverTheRangeLogSpaced) {
    EXPECT_NEAR(SliceFrequencies(0).lowHz, kLowestHz, 1e-9);
    EXPECT_NEAR(SliceFrequencies(kAudioBandValues - 1).highHz, kHighestHz, 1e-6);
    const double ratio = SliceFrequencies(0).highHz / SliceFrequencies(0).lowHz;
    for (std::size_t s = 1; s < kAudioBandValues; ++s) {
        EXPECT_NEAR(SliceFrequencies(s).lowHz, SliceFrequencies(s - 1).highHz, 1e-9);
        EXPECT_NEAR(SliceFrequencies(s).highHz / SliceFrequencies(s).lowHz, ratio, 1e-9);
    }
}

TEST(AudioAnalysis, SilenceGivesAZeroFrameAndNoLoudness) {
    AudioAnalyser analyser(kRate);
    EXPECT_EQ(analyser.Frame(), AudioFrame{});  // nothing pushed yet
    analyser.Push(Tone(440, 0.0, 0.1), 2);
    EXPECT_EQ(analyser.Frame(), AudioFrame{});
    EXPECT_EQ(analyser.Loudness(), 0.0);
}

// A tone at the centre of a band makes that band the loudest, and only the
// values 125..499 stay zero.
TEST(AudioAnalysis, ToneAtABandCentreRaisesThatBand) {
    for (std::size_t band :
         {std::size_t(3), std::size_t(8), std::size_t(12), std::size_t(18), std::size_t(23)}) {
        const SliceRange centreSlice = SliceFrequencies(band * kValuesPerBand + 2);
        const double hz = std::sqrt(centreSlice.lowHz * centreSlice.highHz);
        AudioAnalyser analyser(kRate);
        analyser.Push(Tone(hz, 0.5, 0.1), 2);
        const AudioFrame frame = analyser.Frame();
        SCOPED_TRACE(hz);
        EXPECT_EQ(LoudestBand(frame), band);
        // The slice holding the tone reads about -6 dB of full scale: 1850 of 2000.
        EXPECT_NEAR(frame[band * kValuesPerBand + 2], 1850, 40);
        // Far bands stay low (the Hann window's side lobes fall off fast).
        const std::size_t far = band < 12 ? 24 : 0;
        EXPECT_LT(frame[far * kValuesPerBand + 2], 400);
        EXPECT_TRUE(std::all_of(frame.begin() + kAudioBandValues, frame.end(),
                                [](int32_t v) { return v == 0; }));
    }
}

TEST(AudioAnalysis, ValuesFollowTheLevelInDecibelsWithinRange) {
    const double hz = 1000;
    const std::size_t slice = [&] {
        for (std::size_t s = 0; s < kAudioBandValues; ++s)
            if (SliceFrequencies(s).highHz > hz)
                return s;
        return kAudioBandValues;
    }();
    auto valueAt = [&](double amplitude) {
        AudioAnalyser analyser(kRate);
        analyser.Push(Tone(hz, amplitude, 0.1, 1), 1);
        const AudioFrame frame = analyser.Frame();
        return *std::max_element(frame.begin() + long(slice) - 1, frame.begin() + long(slice) + 2);
    };
    const int32_t full = valueAt(1.0);
    const int32_t minus20 = valueAt(0.1);
    const int32_t minus40 = valueAt(0.01);
    EXPECT_NEAR(full, kFullScaleValue, 40);  // a tone between two bins reads up to 1.4 dB low
    EXPECT_NEAR(full - minus20, 500, 20);    // 20 dB is a quarter of the 80 dB span
    EXPECT_NEAR(minus20 - minus40, 500, 20);
    EXPECT_LE(valueAt(4.0), kFullScaleValue);  // clipped input never exceeds the scale
}

TEST(AudioAnalysis, ChannelsAreMixedAndOnlyTheLatestWindowCounts) {
    AudioAnalyser analyser(kRate);
    analyser.Push(Tone(200, 0.5, 0.1, 2), 2);
    const double loud = analyser.Loudness();
    EXPECT_GT(loud, 0.8);
    analyser.Push(Tone(200, 0.0, 0.1, 2), 2);  // a longer silence than the window
    EXPECT_EQ(analyser.Frame(), AudioFrame{});
    EXPECT_EQ(analyser.Loudness(), 0.0);
    // Opposite channels cancel in the mix.
    std::vector<float> opposite = Tone(200, 0.5, 0.1, 2);
    for (std::size_t i = 1; i < opposite.size(); i += 2)
        opposite[i] = -opposite[i];
    analyser.Push(opposite, 2);
    EXPECT_EQ(analyser.Frame(), AudioFrame{});
    analyser.Push(Tone(200, 0.5, 0.1, 2), 2);
    analyser.Reset();
    EXPECT_EQ(analyser.Frame(), AudioFrame{});
}

TEST(AudioAnalysis, LoudnessScalesTheColourBlock) {
    const StyleColour colour{9, 3, 0};
    EXPECT_EQ(MakeColourBlock(colour, 1.0), (ColourBlock{255, 85, 0, 1000, 0, 0}));
    EXPECT_EQ(MakeColourBlock(colour, 0.5), (ColourBlock{128, 43, 0, 500, 0, 0}));
    EXPECT_EQ(MakeColourBlock(colour, 0.0), (ColourBlock{0, 0, 0, 0, 0, 0}));
    // Out-of-range levels and loudness are held to their ranges.
    EXPECT_EQ(MakeColourBlock({12, -1, 9}, 2.0), (ColourBlock{255, 0, 255, 1000, 0, 0}));

    AudioAnalyser analyser(kRate);
    analyser.Push(Tone(500, 0.05, 0.1, 1), 1);
    const double quiet = analyser.Loudness();
    analyser.Push(Tone(500, 0.5, 0.1, 1), 1);
    const double loud = analyser.Loudness();
    EXPECT_GT(quiet, 0.0);
    EXPECT_NEAR(loud - quiet, 20.0 / 60.0, 0.01);  // 20 dB louder
    EXPECT_LT(MakeColourBlock(colour, quiet)[0], MakeColourBlock(colour, loud)[0]);
}

}  // namespace
