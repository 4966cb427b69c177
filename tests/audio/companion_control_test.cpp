// The companion's command state and its 10 ms frame pacing.
#include "audio/companion/companion_control.h"
#include "audio/companion/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The orders the application sends: 0, 3, 1 when it finds the companion;
// 2 and 1 to pause and resume; 2, 4, 5 when it stops.
TEST(CompanionControl, FollowsTheApplicationsOrders) {
    CompanionControl control;
    EXPECT_FALSE(control.Capturing());
    control.Apply(1, 0);  // capture before connect does not start it
    EXPECT_FALSE(control.Capturing());

    EXPECT_TRUE(control.Apply(0, 0));
    EXPECT_TRUE(control.Capturing());  // the earlier capture order now holds
    control.Apply(2, 0);
    EXPECT_FALSE(control.Capturing());
    EXPECT_TRUE(control.Apply(3, 0));
    EXPECT_TRUE(control.TakeResetRequest());
    EXPECT_FALSE(control.TakeResetRequest());
    control.Apply(1, 0);
    EXPECT_TRUE(control.Capturing());

    control.Apply(2, 0);
    control.Apply(4, 0);
    EXPECT_FALSE(control.Connected());
    EXPECT_FALSE(control.QuitRequested());
    control.Apply(5, 0);
    EXPECT_TRUE(control.QuitRequested());
    EXPECT_FALSE(control.Capturing());
}

TEST(CompanionControl, SlidersChangeOneChannelAndUnknownCodesNothing) {
    CompanionControl control;
    control.SetStyleColour({2, 3, 4});
    control.Apply(6, 9);
    control.Apply(8, 0);
    EXPECT_EQ(control.Colour().red, 9);
    EXPECT_EQ(control.Colour().green, 3);
    EXPECT_EQ(control.Colour().blue, 0);
    control.Apply(7, 5);
    EXPECT_EQ(control.Colour().green, 5);
    for (int code : {-1, 9, 10, 1000}) {
        EXPECT_FALSE(control.Apply(code, 1)) << code;
    }
    EXPECT_FALSE(control.Connected());
    EXPECT_FALSE(control.QuitRequested());
}

// However the samples are cut, a frame comes after every full hop, and it
// reflects the samples up to the hop's end.
TEST(FramePacer, OneFramePerHopWhateverTheBufferSizes) {
    AudioAnalyser analyser(48000);
    std::vector<double> loudness;
    FramePacer pacer(analyser, 2, 480, [&](const AudioFrame&, double l) { loudness.push_back(l); });
    std::vector<float> buffer(2 * 1024, 0.0f);
    for (int i = 0; i < 15; ++i)
        pacer.Push(buffer);  // 15 × 1024 = 15360 frames = 32 hops exactly
    EXPECT_EQ(loudness.size(), 32u);
    pacer.Push(std::vector<float>(2 * 479, 0.5f));
    EXPECT_EQ(loudness.size(), 32u);
    pacer.Push(std::vector<float>(2 * 1, 0.5f));  // completes the hop
    ASSERT_EQ(loudness.size(), 33u);
    EXPECT_GT(loudness.back(), 0.0);
    pacer.Push(std::vector<float>(2 * 300, 0.5f));
    pacer.Reset();  // a partial hop is dropped
    pacer.Push(std::vector<float>(2 * 300, 0.5f));
    EXPECT_EQ(loudness.size(), 33u);
    pacer.Push(std::vector<float>(2 * 180, 0.5f));
    EXPECT_EQ(loudness.size(), 34u);
}

}  // namespace
