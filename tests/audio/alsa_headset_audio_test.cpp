// The ALSA layer's choice of mixer elements (on the element lists of real
// cards), its level conversions, and its answers when the headset's card is
// not there (as in this container; the real card is tested in the VM).
#include "audio/alsa_headset_audio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/headset_card.h"

namespace {

MixerElementInfo Element(const char* name, bool cv, bool cs, bool pv, bool ps) {
    MixerElementInfo e;
    e.name = name;
    e.captureVolume = cv;
    e.captureSwitch = cs;
    e.playbackVolume = pv;
    e.playbackSwitch = ps;
    return e;
}

TEST(MixerChoice, MicrophoneAndSideToneByCapability) {
    struct Case {
        const char* card;
        std::vector<MixerElementInfo> elements;
        std::optional<size_t> micVolume, micSwitch, monitorVolume, monitorSwitch;
    };
    const Case cases[] = {
        // The headset's chip: speaker volume, microphone with side tone.
        {"chip",
         {Element("Speaker", false, false, true, true), Element("Mic", true, true, true, true)},
         1,
         1,
         1,
         1},
        // A UAC1 function: "Capture Volume" style names, no side tone.
        {"uac1",
         {Element("PCM", false, false, true, true),
          Element("Capture Volume", true, true, false, false)},
         1,
         1,
         std::nullopt,
         std::nullopt},
        // A capture volume without a switch of its own takes the first capture switch;
        // a "Mic" capture volume is taken before another one listed first.
        {"split",
         {Element("Line", true, false, false, false), Element("Capture", false, true, false, false),
          Element("Mic", true, false, false, false),
          Element("Sidetone", false, false, true, false)},
         2,
         1,
         3,
         std::nullopt},
        {"none",
         {Element("Master", false, false, true, true)},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const MixerChoice got = ChooseMixerElements(c.elements);
        EXPECT_EQ(got.micVolume, c.micVolume) << c.card;
        EXPECT_EQ(got.micSwitch, c.micSwitch) << c.card;
        EXPECT_EQ(got.monitorVolume, c.monitorVolume) << c.card;
        EXPECT_EQ(got.monitorSwitch, c.monitorSwitch) << c.card;
    }
}

TEST(MixerChoice, LevelsBetweenFractionAndRaw) {
    EXPECT_EQ(RawOfFraction(0.5, 0, 100), 50);
    EXPECT_EQ(RawOfFraction(0.3, -4096, 0), -2867);
    EXPECT_EQ(RawOfFraction(1.7, 0, 31), 31);
    EXPECT_EQ(RawOfFraction(-1, 3, 31), 3);
    EXPECT_EQ(RawOfFraction(0.5, 5, 5), 5);
    EXPECT_DOUBLE_EQ(FractionOfRaw(25, 0, 100), 0.25);
    EXPECT_DOUBLE_EQ(FractionOfRaw(200, 0, 100), 1.0);
    EXPECT_DOUBLE_EQ(FractionOfRaw(7, 7, 7), 0.0);
    for (int level = 0; level <= 100; ++level)
        EXPECT_EQ(
            std::lround(FractionOfRaw(RawOfFraction(level / 100.0, -12800, 3072), -12800, 3072) *
                        100),
            level);
}

TEST(AlsaHeadsetAudio, WithoutTheCardEverythingIsNotAvailable) {
    if (FindHeadsetCard().number >= 0)
        GTEST_SKIP() << "a headset sound card is present";
    AlsaHeadsetAudio audio;
    EXPECT_EQ(audio.Init(), 0);
    audio.CreateDeviceList();
    EXPECT_EQ(audio.GetDeviceCount(AudioFlow::Render), 0);
    EXPECT_EQ(audio.GetDeviceCount(AudioFlow::Capture), 0);
    AudioEndpoint e;
    EXPECT_FALSE(audio.GetDeviceById(AudioFlow::Capture, 0, e));
    e.id = {2, kEndpointMicrophone, 0, kEndpointActive};
    std::string value;
    EXPECT_EQ(audio.GetProperty(e, "VolumeScalarControl", value, {-1}), kAudioNotAvailable);
    EXPECT_EQ(audio.SetProperty(e, "MuteControl", "1", {}), kAudioNotAvailable);
    EXPECT_EQ(audio.Why(AudioPart::Microphone), "hs_audio_unavailable_card");
    EXPECT_TRUE(audio.EventFds().empty());
    EXPECT_FALSE(audio.HandleEvents());
}

}  // namespace
