// The application's handling of the companion's frames.
#include "audio/audio_frame_processor.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

std::vector<int32_t> FrameOf(int32_t value) {
    return std::vector<int32_t>(kAudioFrameValues, value);
}

TEST(AudioFrameProcessor, FirstFrameAgainstZerosThenIdenticalFramesQuarterTheLevels) {
    AudioFrameProcessor p;
    // Each band takes values 5j..5j+3 (the fifth and values 125.. are unused);
    // magnitudes count, so a negative value weighs as its opposite.
    std::vector<int32_t> frame(kAudioFrameValues, 0);
    frame[0] = 100;
    frame[1] = -100;
    frame[2] = 100;
    frame[3] = 100;
    frame[4] = 5000;    // fifth of band 0: unused
    frame[125] = 5000;  // beyond the bands: unused
    frame[10] = 8;      // band 2
    EXPECT_FALSE(p.ProcessAudioFrame(frame));
    EXPECT_EQ(p.BandLevels()[0], 100u);  // (0 + 400) / 4
    EXPECT_EQ(p.BandLevels()[1], 0u);
    EXPECT_EQ(p.BandLevels()[2], 2u);
    EXPECT_FALSE(p.ProcessAudioFrame(frame));  // identical: d = 0
    EXPECT_EQ(p.BandLevels()[0], 25u);
    EXPECT_EQ(p.BandLevels()[2], 0u);  // 2 / 4, integer division
    const auto third = p.ProcessAudioFrame(frame);
    ASSERT_TRUE(third);
    EXPECT_EQ((*third)[0], 6);
    for (std::size_t i = kAudioBands; i < kAudioFrameValues; ++i)
        ASSERT_EQ((*third)[i], 0) << i;
}

TEST(AudioFrameProcessor, EveryThirdFrameIsHandedOn) {
    AudioFrameProcessor p;
    std::vector<int> handed;
    for (int n = 1; n <= 10; ++n)
        if (p.ProcessAudioFrame(FrameOf(n % 2 ? 2000 : 0)))
            handed.push_back(n);
    EXPECT_EQ(handed, (std::vector<int>{3, 6, 9}));
}

TEST(AudioFrameProcessor, ShortBlocksKeepTheRestAndLongOnesAreCut) {
    AudioFrameProcessor p;
    p.ProcessAudioFrame(FrameOf(400));                // band levels 400
    p.ProcessAudioFrame(std::vector<int32_t>{0, 0});  // only values 0 and 1 change
    EXPECT_EQ(p.BandLevels()[0], (400u + 800u) / 4);
    EXPECT_EQ(p.BandLevels()[1], 100u);
    std::vector<int32_t> longer(kAudioFrameValues + 100, 0);
    p.ProcessAudioFrame(longer);
    EXPECT_EQ(p.BandLevels()[1], (100u + 1600u) / 4);
}

TEST(AudioFrameProcessor, ExtremeValuesDoNotWrapAround) {
    AudioFrameProcessor p;
    p.ProcessAudioFrame(FrameOf(INT32_MIN));
    p.ProcessAudioFrame(FrameOf(INT32_MAX));
    const auto handed = p.ProcessAudioFrame(FrameOf(INT32_MIN));
    ASSERT_TRUE(handed);
    EXPECT_EQ(p.BandLevels()[0], UINT32_MAX);
    EXPECT_EQ((*handed)[0], INT32_MAX);
}

}  // namespace
