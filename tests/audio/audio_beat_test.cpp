// The keyboard's beat from the band levels handed on.
#include "audio/audio_beat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Twenty-five equal values, the count Step reads; the block test below shows that anything past
// the 25th is ignored.
std::vector<int32_t> Levels(int32_t v) {
    return std::vector<int32_t>(25, v);
}

TEST(AudioBeat, StepFollowsLoudness) {
    struct Case {
        int32_t level;
        int step;
    };
    // The step rises with the level up to 2003 (1000 gives 13, 2000 and 2003 give 25) and falls to
    // 5 from 2004 on, so these cases pin both sides of that edge.
    for (const Case c : {Case{0, 0}, Case{1000, 13}, Case{2000, 25}, Case{2003, 25}, Case{2004, 5},
                         Case{INT32_MAX, 5}}) {
        EXPECT_EQ(AudioBeat::Step(Levels(c.level)), c.step) << c.level;
    }
    // Only the first 25 values count.
    std::vector<int32_t> block(500, 0);
    block[100] = 2000;
    EXPECT_EQ(AudioBeat::Step(block), 0);
}

TEST(AudioBeat, TheThirdLoudCallStartsAWaveAndSilenceNever) {
    AudioBeat beat;
    EXPECT_FALSE(beat.Feed(Levels(2000)));  // 25
    EXPECT_FALSE(beat.Feed(Levels(2000)));  // 50
    EXPECT_TRUE(beat.Feed(Levels(2000)));   // 75 > 70
    EXPECT_EQ(beat.Accumulator(), 0);

    // At five a call the accumulator first passes 70 on the 15th call, at 75.
    AudioBeat over;
    int waves = 0;
    for (int i = 0; i < 15; ++i)
        waves += over.Feed(Levels(2004)) ? 1 : 0;  // 5 a call: a wave every 15th
    EXPECT_EQ(waves, 1);

    AudioBeat quiet;
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(quiet.Feed(Levels(0)));
    EXPECT_EQ(quiet.Accumulator(), 0);
}

}  // namespace
