// The headset's sound side against the simulated audio chip: endpoint choice,
// the start's reads, the edits and what they set, and the user equalisers.
#include "devices/headset_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/sim_headset_audio.h"
#include "devices/eq_response.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_util.h"
#include "tests/temp_dir.h"

namespace {

using Set = SimHeadsetAudio::SetCall;

AudioEndpoint Endpoint(int32_t kind, int32_t state) {
    static int32_t next = 100;
    AudioEndpoint e;
    e.id = {++next, kind, 0, state};
    return e;
}

TEST(HeadsetEndpoints, RenderKindOrderAndCapture) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> kindsAndStates;
        int chosen;
    };
    const Case cases[] = {
        {{{4, 1}, {12, 1}, {1, 1}}, 2},  // speakers first, wherever they are
        {{{4, 1}, {12, 1}}, 1},         {{{4, 1}, {7, 1}}, 1},
        {{{1, 0}, {4, 1}}, 1},  // an inactive speaker does not count
        {{{2, 1}, {3, 1}}, -1},         {{}, -1},
    };
    for (const Case& c : cases) {
        std::vector<AudioEndpoint> list;
        for (auto [kind, state] : c.kindsAndStates)
            list.push_back(Endpoint(kind, state));
        EXPECT_EQ(ChooseRenderEndpoint(list), c.chosen) << c.kindsAndStates.size();
    }
    EXPECT_EQ(ChooseCaptureEndpoint({Endpoint(4, 1), Endpoint(2, 0), Endpoint(2, 1)}), 1);
    EXPECT_EQ(ChooseCaptureEndpoint({Endpoint(4, 1)}), -1);
}

// The curve the page draws: a band's gain at its centre, little far from it.
TEST(EqResponse, BandGainAtItsCentre) {
    std::vector<int> gains(10, 0);
    EXPECT_DOUBLE_EQ(EqResponseDb(gains, 1000), 0);
    gains[5] = 6;  // 1 kHz
    EXPECT_NEAR(EqResponseDb(gains, 1000), 6.0, 0.01);
    EXPECT_NEAR(EqResponseDb(gains, 62), 0.0, 0.1);
    gains[2] = -12;  // 125 Hz
    EXPECT_NEAR(EqResponseDb(gains, 125), -12.0, 0.2);
    EXPECT_NEAR(EqResponseDb(gains, 1000), 6.0, 0.2);
    EXPECT_LT(EqResponseDb(gains, 707), 6.0);  // half an octave off: less
}

class SoundOnSim : public testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", home_.Path().c_str(), 1);
        profile_.SetDefaultPath(DefaultDataFolder() + "HD.Json");
        profile_.SetProfilePath(home_.Path() + "/Profile1.Json");
        profile_.LoadProfile(profile_.GetProfilePath());
        sound_.SetAudio(&audio_);
        sound_.LoadFromProfile();
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }
    HeadsetSystem Saved() {
        CHs6533Profiledata p;
        p.LoadProfile(profile_.GetProfilePath());
        return p.GetHeadsetSystem();
    }
    void Start() {
        ASSERT_EQ(sound_.StartAudio(), 0);
        audio_.ClearSets();
    }

    TempDir home_{"r730-sound"};
    SimHeadsetAudio audio_;
    CHs6533Profiledata profile_;
    HeadsetSound sound_{profile_};
};

TEST_F(SoundOnSim, StartReadsTheChipAndProbesWithDefaults) {
    audio_.capture[0].properties["MagicVoice_Selection"] = "3";
    audio_.capture[0].properties["Enable_MAGICVOICE"] = "1";
    audio_.failing = {"RFX_ROOMSIZE"};
    audio_.render[0].properties.erase("RFX_ENVIRONMENT");
    ASSERT_EQ(sound_.StartAudio(), 0);
    const HeadsetSoundState& s = sound_.State();
    EXPECT_EQ(s.render.Kind(), kEndpointSpeakers);
    EXPECT_EQ(s.capture.features[0], 131072);
    EXPECT_EQ(s.system.micInValue, 50);
    EXPECT_EQ(s.system.micInSelect, 1);
    EXPECT_EQ(s.system.micMonitorSelect, 0);  // monitoring muted
    EXPECT_EQ(s.system.micMonitorValue, 50);
    EXPECT_EQ(s.system.magicEnable, 1);
    EXPECT_EQ(s.system.magicType, 4);
    EXPECT_EQ(s.micDbText, "9.00");
    ASSERT_TRUE(s.micRange);
    EXPECT_EQ(s.micRange->minDb, -12);
    // Only the property whose read failed got its default; a missing one is left.
    EXPECT_EQ(audio_.Sets(), (std::vector<Set>{{AudioFlow::Render, "RFX_ROOMSIZE", "0", {}}}));

    // A voice read the editor has no option for leaves the voice as it was.
    audio_.capture[0].properties["MagicVoice_Selection"] = "7";
    ASSERT_EQ(sound_.StartAudio(), 0);
    EXPECT_EQ(sound_.State().system.magicType, 4);
    // Without the voice changer feature its switch is not read.
    audio_.capture[0].properties["GetSupportFeature"] = "0,0,0,0,0,0,0";
    audio_.capture[0].properties["Enable_MAGICVOICE"] = "0";
    ASSERT_EQ(sound_.StartAudio(), 0);
    EXPECT_EQ(sound_.State().system.magicEnable, 1);
    // A short feature list is reported.
    audio_.render[0].properties["GetSupportFeature"] = "1,2";
    ASSERT_EQ(sound_.StartAudio(), 0);
    EXPECT_EQ(sound_.State().message, "UpdateAPOAvailable failed!");
}

TEST_F(SoundOnSim, EqualiserPresetsAndBands) {
    Start();
    ASSERT_EQ(sound_.SelectEqType(5), kAudioOk);
    std::vector<Set> expected{{AudioFlow::Render, "Enable_EQ_GFX", "1", {}}};
    for (int band = 1; band <= 10; ++band)
        expected.push_back({AudioFlow::Render, "EQ_Slider" + std::to_string(band), "0", {}});
    EXPECT_EQ(audio_.Sets(), expected);
    EXPECT_EQ(Saved().eqType, 5);

    ASSERT_EQ(sound_.SelectEqType(4), kAudioOk);
    EXPECT_EQ(audio_.Value(AudioFlow::Render, "EQ_Slider6"), "-7");
    EXPECT_EQ(sound_.State().bands, EqPresetBands(4));
    EXPECT_FALSE(sound_.State().customPanel);
    audio_.ClearSets();
    ASSERT_EQ(sound_.MoveBand(2, 6), kAudioOk);
    EXPECT_EQ(audio_.Sets(), (std::vector<Set>{{AudioFlow::Render, "EQ_Slider3", "6", {}}}));
    EXPECT_EQ(sound_.State().system.eqType, kEqTypeUser);
    EXPECT_TRUE(sound_.State().customPanel);
    EXPECT_EQ(sound_.State().customSelection, -1);
    EXPECT_EQ(Saved().eqType, kEqTypeUser);

    // Types other than 1-13 do nothing.
    audio_.ClearSets();
    EXPECT_EQ(sound_.SelectEqType(0), kAudioOk);
    EXPECT_EQ(sound_.SelectEqType(14), kAudioOk);
    EXPECT_TRUE(audio_.Sets().empty());
    EXPECT_EQ(sound_.State().system.eqType, kEqTypeUser);
}

TEST_F(SoundOnSim, MicrophoneMonitoringAndVoice) {
    Start();
    ASSERT_EQ(sound_.SetMicLevel(30), kAudioOk);
    EXPECT_EQ(audio_.Sets(),
              (std::vector<Set>{{AudioFlow::Capture, "VolumeScalarControl", "0.30", {-1}}}));
    EXPECT_EQ(sound_.State().micDbText, "0.60");
    EXPECT_EQ(Saved().micInValue, 30);
    ASSERT_EQ(sound_.ToggleMic(), kAudioOk);
    EXPECT_EQ(audio_.Value(AudioFlow::Capture, "MuteControl"), "1");
    EXPECT_EQ(Saved().micInSelect, 0);
    ASSERT_EQ(sound_.ToggleMonitor(), kAudioOk);  // was muted
    EXPECT_EQ(audio_.Value(AudioFlow::Capture, "AAMuteControl"), "0");
    EXPECT_EQ(Saved().micMonitorSelect, 1);
    ASSERT_EQ(sound_.SetMonitorLevel(75), kAudioOk);
    EXPECT_EQ(sound_.State().monitorDbText, "-10.00");

    // A failed set leaves the record as it was.
    audio_.failing = {"MuteControl", "VolumeScalarControl"};
    EXPECT_EQ(sound_.ToggleMic(), kAudioFailed);
    EXPECT_EQ(sound_.SetMicLevel(80), kAudioFailed);
    EXPECT_EQ(Saved().micInSelect, 0);
    EXPECT_EQ(Saved().micInValue, 30);

    audio_.ClearSets();
    ASSERT_EQ(sound_.ToggleMagic(), kAudioOk);
    ASSERT_EQ(sound_.SelectVoice(3), kAudioOk);
    EXPECT_EQ(audio_.Sets(),
              (std::vector<Set>{{AudioFlow::Capture, "Enable_MAGICVOICE", "1", {}},
                                {AudioFlow::Capture, "Enable_MICECHO", "0", {}},
                                {AudioFlow::Capture, "MagicVoice_Selection", "2", {}}}));
    EXPECT_EQ(Saved().magicEnable, 1);
    EXPECT_EQ(Saved().magicType, 3);
}

// Without any audio control the record and the profile still follow the edits
// the record keeps whatever the driver says; the levels, which need it, do not.
TEST_F(SoundOnSim, WithoutAudioControlEverythingIsUnavailable) {
    sound_.SetAudio(nullptr);
    EXPECT_EQ(sound_.StartAudio(), 0);
    EXPECT_EQ(sound_.State().whyMic, "hs_audio_unavailable_none");
    EXPECT_EQ(sound_.SelectEqType(2), kAudioNotAvailable);
    EXPECT_EQ(Saved().eqType, 2);
    EXPECT_EQ(sound_.SelectVoice(2), kAudioNotAvailable);
    EXPECT_EQ(Saved().magicType, 2);
    const int before = Saved().micInValue;
    EXPECT_EQ(sound_.SetMicLevel(10), kAudioNotAvailable);
    EXPECT_EQ(Saved().micInValue, before);
}

TEST_F(SoundOnSim, UserEqualiserNamingRules) {
    profile_.SetCustomEqNames({});  // the shipped profile has one
    sound_.LoadFromProfile();
    Start();
    ASSERT_EQ(sound_.MoveBand(0, 4), kAudioOk);
    EXPECT_EQ(sound_.SaveCustomEq(L""), kCustomEqRefused);  // no name, none selected
    EXPECT_TRUE(sound_.State().customNames.empty());
    ASSERT_EQ(sound_.SaveCustomEq(L"Bass"), kCustomEqSaved);
    EXPECT_EQ(sound_.State().customSelection, 0);
    EXPECT_EQ(sound_.SaveCustomEq(L"bASS"), kCustomEqDuplicate);
    ASSERT_EQ(sound_.MoveBand(1, 9), kAudioOk);
    ASSERT_EQ(sound_.SaveCustomEq(L"Voice"), kCustomEqSaved);
    ASSERT_EQ(sound_.MoveBand(2, -5), kAudioOk);
    ASSERT_EQ(sound_.SaveCustomEq(L"Game"), kCustomEqSaved);
    // An empty name stores the sliders into the selected one.
    ASSERT_EQ(sound_.MoveBand(9, 1), kAudioOk);
    EXPECT_EQ(sound_.State().customSelection, 2);  // already the user equaliser: kept
    ASSERT_EQ(sound_.SaveCustomEq(L""), kCustomEqSaved);
    {
        CHs6533Profiledata p;
        p.LoadProfile(profile_.GetProfilePath());
        EXPECT_EQ(p.GetCustomEqNames(), (std::vector<std::wstring>{L"Bass", L"Voice", L"Game"}));
        EXPECT_EQ(p.GetCustomEqValues(1), (std::vector<int>{4, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(p.GetCustomEqValues(2), (std::vector<int>{4, 9, -5, 0, 0, 0, 0, 0, 0, 1}));
    }

    // Deleting one in the middle: each remaining name keeps its own curve.
    ASSERT_EQ(sound_.SelectCustomEq(1), kAudioOk);
    sound_.DeleteCustomEq();
    EXPECT_EQ(sound_.State().customNames, (std::vector<std::wstring>{L"Bass", L"Game"}));
    EXPECT_EQ(sound_.State().customSelection, 0);
    EXPECT_EQ(sound_.State().bands, (std::vector<int>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(profile_.GetCustomEqValues(1), (std::vector<int>{4, 9, -5, 0, 0, 0, 0, 0, 0, 1}));

    // Twenty at most.
    for (int i = 2; i < 20; ++i)
        ASSERT_EQ(sound_.SaveCustomEq(L"Eq " + std::to_wstring(i)), kCustomEqSaved) << i;
    EXPECT_EQ(sound_.SaveCustomEq(L"One more"), kCustomEqRefused);
    EXPECT_EQ(sound_.State().customNames.size(), 20u);

    // Deleting the last one returns to preset 1.
    while (!sound_.State().customNames.empty())
        sound_.DeleteCustomEq();
    EXPECT_EQ(sound_.State().system.eqType, 1);
    EXPECT_FALSE(sound_.State().customPanel);
    EXPECT_EQ(sound_.State().bands, profile_.GetEqValues(1));
    CHs6533Profiledata p;
    p.LoadProfile(profile_.GetProfilePath());
    EXPECT_TRUE(p.GetCustomEqNames().empty());
    EXPECT_EQ(p.GetHeadsetSystem().eqType, 1);
}

}  // namespace
