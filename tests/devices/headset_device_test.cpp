// The headset: its light reports, its own effect steps, and the headset
// object against the simulated headset.
#include "devices/zentrel_hs6533_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "devices/device_kind.h"
#include "devices/device_view.h"
#include "devices/headset_light_effects.h"
#include "devices/light_apply.h"
#include "devices/light_tables.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/json_file_util.h"
#include "sim/sim_device.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

TEST(HeadsetLightReports, ValuesScaledLimitedAndSplitIntoTwelveReports) {
    LedFrame frame(kHeadsetLedCount);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = {static_cast<uint8_t>(10 * i), static_cast<uint8_t>(100 + i), 0, 255};
    frame[0] = {255, 255, 255, 255};  // 254 after scaling: sent as 247
    frame[12] = {200, 0, 248, 128};   // half bright
    const LightImage values = HeadsetLightValues(frame);
    ASSERT_EQ(values.size(), 39u);
    EXPECT_EQ(values[0], 247);
    EXPECT_EQ(values[13], 247);
    EXPECT_EQ(values[26], 247);
    EXPECT_EQ(values[3], 30 * 255 / 256);
    EXPECT_EQ(values[12], 100);
    EXPECT_EQ(values[26 + 12], 124);

    const HeadsetLightReports reports = MakeHeadsetLightReports(values);
    struct Expected {
        uint8_t group, selector;
        size_t first;  // the first value of the report
        size_t count;
    };
    const Expected order[12] = {
        {0x22, 0xAA, 0, 7},  {0x22, 0xAD, 7, 6},  {0x44, 0xAA, 0, 7},  {0x44, 0xAD, 7, 6},
        {0x22, 0xAB, 13, 7}, {0x22, 0xAE, 20, 6}, {0x44, 0xAB, 13, 7}, {0x44, 0xAE, 20, 6},
        {0x22, 0xAC, 26, 7}, {0x22, 0xAF, 33, 6}, {0x44, 0xAC, 26, 7}, {0x44, 0xAF, 33, 6},
    };
    for (size_t n = 0; n < 12; ++n) {
        const HeadsetLightReport& r = reports[n];
        HeadsetLightReport expected{0xFF, order[n].group, order[n].selector, 0};
        for (size_t v = 0; v < order[n].count; ++v)
            expected[4 + v] = values[order[n].first + v];
        EXPECT_EQ(r, expected) << "report " << n + 1;
    }
}

LightInfo Light(uint8_t effect, bool multiColor, uint8_t fx = 1) {
    LightInfo l;
    l.selectItem = effect;
    l.light = 4;
    l.speed = 2;
    l.fx = fx;
    l.multiColor = multiColor ? 1 : 0;
    l.red = 255;
    l.green = 100;
    l.blue = 0;
    return l;
}

TEST(HeadsetEffects, WaveSpacingAndSteps) {
    LedFrame leds(kHeadsetLedCount);
    uint8_t phase = 10;
    HeadsetWaveStep(phase, Light(0, true), leds);
    EXPECT_EQ(phase, 11);
    EXPECT_EQ((Rgb{leds[0].red, leds[0].green, leds[0].blue}), Spectrum()[12]);
    EXPECT_EQ((Rgb{leds[12].red, leds[12].green, leds[12].blue}), Spectrum()[(12 + 16 * 12) % 192]);
    EXPECT_EQ(leds[5].alpha, 255);
    // Single colour: three wave entries a step, ten apart from LED to LED.
    phase = 10;
    HeadsetWaveStep(phase, Light(0, false), leds);
    EXPECT_EQ(phase, 13);
    EXPECT_EQ(leds[0].alpha, 255 * Wave96()[13] / 256);
    EXPECT_EQ(leds[9].alpha, 255 * Wave96()[(13 + 90) % 96] / 256);
    EXPECT_EQ(leds[9].red, 255);
    phase = 1;  // backwards from 1 wraps below 0
    HeadsetWaveStep(phase, Light(0, false, 0), leds);
    EXPECT_GT(phase, 90);
}

TEST(HeadsetEffects, PairRippleLightsBothLedsOfAPair) {
    ReactiveState reactive;
    reactive.wave[0] = 1;
    PadRippleState s;
    LedFrame leds(kHeadsetLedCount);
    uint8_t phase = 0;
    size_t lit = 0;
    for (int frame = 0; frame < 30; ++frame) {
        PadZoneRippleStep(phase, s, reactive, Light(7, false), leds, kHeadsetPairs);
        for (const LedPair& pair : kHeadsetPairs) {
            EXPECT_EQ(leds[pair[0]], leds[pair[1]]);
            lit += leds[pair[0]].alpha > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 3u);
}

class RecordingEvents : public DeviceEvents {
  public:
    void ArmEntryTimer(int id, int ms) override {
        std::lock_guard lock(mutex_);
        timers_.emplace_back(id, ms);
    }
    std::vector<std::pair<int, int>> Timers() {
        std::lock_guard lock(mutex_);
        return timers_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::pair<int, int>> timers_;
};

// A headset object opened on a simulated headset, with its files in a fresh folder.
class HeadsetOnSim : public testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", home_.Path().c_str(), 1);
        sim_ = std::make_unique<SimulatedDevice>(SimKind::Headset, SimOptions{});
        headset_ = std::make_unique<CZentrelHS6533Device>();
        SetUpDevice(*headset_, RowOf(DeviceKind::Headset));
        headset_->SetEvents(&events_);
        LinkTimeouts t;
        t.wiredMs = t.receiverMs = 300;
        t.pauseBeforeReadMs = 1;
        headset_->CommandLink().SetTimeouts(t);
        headset_->LoadLibraries();
        headset_->LoadHeadsetProfile();
        DeviceLink& link = headset_->CommandLink();
        std::lock_guard io(link.IoLock());
        ASSERT_TRUE(sim_->PlugCable());
        ASSERT_TRUE(
            link.WiredInterface().Open(sim_->Cable().CommandPath(), true, true, true, false));
        link.SetOpened(true);
        link.SetConnection(kConnectionCable);
    }
    void TearDown() override {
        headset_.reset();
        unsetenv("XDG_DATA_HOME");
    }
    void Read() {
        EXPECT_EQ(headset_->ReadHeadset(), kResultOk);
        headset_->StopLightingThread();
    }
    Bytes BlockAt(size_t offset) {
        const SimMemory m = sim_->Firmware().Memory();
        return {m.settings.begin() + static_cast<long>(offset),
                m.settings.begin() + static_cast<long>(offset + kPadBlockSize)};
    }
    int ReportsTaken() { return sim_->Firmware().Stats().lightReports; }

    TempDir home_{"r730-headset"};
    RecordingEvents events_;
    std::unique_ptr<SimulatedDevice> sim_;
    std::unique_ptr<CZentrelHS6533Device> headset_;
};

TEST_F(HeadsetOnSim, BlockReadAndLightingEditInWireForm) {
    // The simulated headset starts with breathing (mode 2) at speed byte 2 in
    // profile 1, and profile 1 is the active one.
    Bytes other = BlockAt(25);
    other[1] = 6;
    other[2] = 3;  // brightness
    other[3] = 3;
    other[12] = 0x5A;                       // carried unchanged
    const Bytes colour{0, 1, 9, 128, 200};  // direction, colourful, red, green, blue
    std::copy(colour.begin(), colour.end(), other.begin() + 4);
    SimMemory m = sim_->Firmware().Memory();
    std::copy(other.begin(), other.end(), m.settings.begin() + 25);
    m.settings[0] = 1;
    sim_->Firmware().SetMemory(m);
    Read();
    EXPECT_EQ(headset_->ActiveProfile(), 1);
    EXPECT_EQ(headset_->Mirror()[kPadByteEffect], 6);  // the LED ripple
    EXPECT_EQ(headset_->Mirror()[kPadByteSpeed], 1);   // 4 - 3
    EXPECT_EQ(headset_->Mirror()[12], 0x5A);
    // The page shows what the headset does (the fresh profile says red waves).
    const LightInfo shown = headset_->LightState();
    EXPECT_EQ(shown.selectItem, 6);
    EXPECT_EQ(shown.speed, 1);
    EXPECT_EQ(shown.light, 3);
    EXPECT_EQ((Bytes{shown.fx, shown.multiColor, shown.red, shown.green, shown.blue}), colour);
    // The profile keeps it: an LED's own effect edited reloads the light state from there.
    EXPECT_TRUE(ApplyOverlayList(*headset_, {}).saved == 0);
    EXPECT_EQ(headset_->LightState(), shown);
    EXPECT_EQ(headset_->Mirror()[kPadByteEffect], 6);

    LightInfo light = Light(3, false);
    light.speed = 1;
    const DeviceCommit c = headset_->EditLight(light);
    EXPECT_TRUE(c.ok()) << c.saved << " " << c.sent;
    const Bytes block = BlockAt(0);
    EXPECT_EQ(block[kPadByteEffect], 3);
    EXPECT_EQ(block[kPadByteSpeed], 3);
    EXPECT_EQ((Bytes(block.begin() + 5, block.begin() + 9)), (Bytes{0, 255, 100, 0}));
    EXPECT_EQ(block[12], 0x5A);
    EXPECT_EQ(headset_->Mirror()[kPadByteSpeed], 1);
    const Json::Value saved =
        CJsonFileUtil::ReadJsonFile(headset_->Profile().GetProfilePath())["Device"][0];
    EXPECT_EQ(saved["LightInfo"]["SelectItem"].asInt(), 3);

    // A refused write is reported, not taken for success; the profile keeps the edit.
    SimFaults f;
    f.refusals.push_back({6, -1, 0xFF});
    sim_->SetCableFaults(f);
    light.light = 1;
    EXPECT_NE(headset_->EditLight(light).sent, kResultOk);
}

TEST_F(HeadsetOnSim, AModeTheEffectListDoesNotKnowLeavesTheShownEffect) {
    SimMemory m = sim_->Firmware().Memory();
    m.settings[1] = 99;
    sim_->Firmware().SetMemory(m);
    const uint8_t before = headset_->LightState().selectItem;
    Read();
    EXPECT_EQ(headset_->Mirror()[kPadByteEffect], 99);
    EXPECT_EQ(headset_->LightState().selectItem, before);
    EXPECT_EQ(headset_->LightState().green, 128);  // the rest is the headset's
}

TEST_F(HeadsetOnSim, LightReportsOnlyUnderLightControlAndOnlyForNewValues) {
    Read();
    headset_->SetLedColour(0, 0xFF102030);
    ASSERT_TRUE(headset_->WaitLightOutputIdle(2000));
    EXPECT_EQ(ReportsTaken(), 0);  // the program does not control the lights

    headset_->SetLightControl(true);  // the current frame goes at once
    ASSERT_TRUE(headset_->WaitLightOutputIdle(2000));
    EXPECT_EQ(ReportsTaken(), 12);

    headset_->SetLedColour(8, 0xFFFF0000);
    ASSERT_TRUE(headset_->WaitLightOutputIdle(2000));
    EXPECT_EQ(ReportsTaken(), 24);
    const SimMemory m = sim_->Firmware().Memory();
    // Red of LEDs 7-12 (0x22/0xAD and 0x44/0xAD): LED 8 is the second value.
    for (size_t slot : {size_t{3}, size_t{6 + 3}})
        EXPECT_EQ(m.lightReports[slot][4 + 1], 247) << slot;
    EXPECT_EQ(m.lightReports[0][4], 0x10 * 255 / 256);

    // A frame that differs but gives the same values (both above 247) sends nothing.
    headset_->SetLedColour(8, 0xFFFA0000);
    ASSERT_TRUE(headset_->WaitLightOutputIdle(2000));
    EXPECT_EQ(ReportsTaken(), 24);
    EXPECT_EQ(headset_->LightOutputStats().unchanged, 1u);

    headset_->SetLightControl(false);
    headset_->SetLedColour(1, 0xFF00FF00);
    ASSERT_TRUE(headset_->WaitLightOutputIdle(2000));
    EXPECT_EQ(ReportsTaken(), 24);
}

// A shown page that takes the drawing of the frames on.
class DrawingPage : public DeviceView {
  public:
    void FrameChanged() override { ++changes; }
    void ShowFunctionPage(int, int) override {}
    bool WantsFrames() const override { return true; }
    bool DrawsFrames() const override { return true; }
    std::atomic<int> changes{0};
};

// Its frames go to the page alone until the program takes the lights: then
// they go to the headset as well, and the lighting thread draws them again at
// once, the page only shows them.
TEST_F(HeadsetOnSim, ThePageDrawsTheFramesUntilTheyGoToTheHeadset) {
    Read();
    DrawingPage page;
    headset_->SetView(&page);
    headset_->EditLight(Light(1, true));  // spectrum: a new frame at every turn
    headset_->StartLightingThread();
    EXPECT_TRUE(headset_->PageDrawsFrames());
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(page.changes, 0);  // the thread draws nothing behind the page's back
    const int before = ReportsTaken();

    headset_->SetLightControl(true);
    EXPECT_FALSE(headset_->PageDrawsFrames());
    for (int i = 0; i < 100 && (page.changes < 3 || ReportsTaken() <= before + 12); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(page.changes, 3);
    EXPECT_GT(ReportsTaken(), before + 12);  // more than the frame sent on taking the lights

    headset_->SetLightControl(false);
    EXPECT_TRUE(headset_->PageDrawsFrames());
    headset_->StopLightingThread();
    headset_->SetView(nullptr);
}

TEST_F(HeadsetOnSim, StatusAndSynchronisation) {
    Read();
    HeadsetStatus status{};
    EXPECT_EQ(headset_->ReadHeadsetStatus(status), kResultOk);
    EXPECT_EQ(status[3], 0);
    EXPECT_TRUE(headset_->StatusKnown());

    // The simulated headset has no companion interface: the report goes to the
    // headset object as its reader hands it over.
    struct ReaderSide : CZentrelHS6533Device {
        using CZentrelHS6533Device::OnCompanionReport;
    } reader;
    reader.SetEvents(&events_);
    const uint8_t other[3] = {3, 0x01, 0x10}, sync[3] = {3, 0x01, 0x04};  // 0x1001, 1025
    reader.OnCompanionReport(other, 3, 0, false);
    reader.OnCompanionReport(sync, 3, 0, false);
    EXPECT_EQ(events_.Timers(), (std::vector<std::pair<int, int>>{{1002, 500}}));
    reader.SetEvents(nullptr);
}

TEST_F(HeadsetOnSim, RestoreDefaultsKeepsTheUserEqualisers) {
    Read();
    CHs6533Profiledata& p = headset_->Profile();
    p.SetCustomEqNames({L"Bass", L"Voice"});
    p.SetCustomEqValues(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    HeadsetSystem system = p.GetHeadsetSystem();
    system.eqType = 13;
    p.SetHeadsetSystem(system);
    LightInfo light = Light(3, false);
    p.SetLightInfo(light);
    ASSERT_EQ(p.Save(), 0);

    EXPECT_EQ(headset_->RestoreHeadsetDefaults(), 0);
    CHs6533Profiledata reread;
    reread.LoadProfile(p.GetProfilePath());
    EXPECT_EQ(reread.GetCustomEqNames(), (std::vector<std::wstring>{L"Bass", L"Voice"}));
    EXPECT_EQ(reread.GetCustomEqValues(1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    CHs6533Profiledata defaults;
    defaults.LoadProfile(p.GetDefaultPath());
    EXPECT_EQ(reread.GetHeadsetSystem(), defaults.GetHeadsetSystem());
    EXPECT_EQ(reread.GetLightInfo(), defaults.GetLightInfo());
}

}  // namespace
