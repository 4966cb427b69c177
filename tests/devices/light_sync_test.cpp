// Synchronised lighting with simulated mice and a headset: the members show
// one colour from one shared phase whenever each joined, others keep their
// own effect, and the thread runs only while some device is synchronised.
#include "devices/light_sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "devices/device_kind.h"
#include "devices/light_tables.h"
#include "devices/zentrel_hs6533_device.h"
#include "devices/zentrel_mouse_device.h"
#include "link/result_codes.h"
#include "sim/sim_device.h"
#include "tests/devices/test_mouse.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr uint8_t kMouseStatic = 0, kMouseBreathing = 1, kMouseWave = 2;

LightInfo Light(uint8_t effect, uint8_t red, uint8_t green, uint8_t blue) {
    LightInfo l;
    l.selectItem = effect;
    l.light = 4;
    l.speed = 2;
    l.red = red;
    l.green = green;
    l.blue = blue;
    return l;
}

// A mouse on its simulated cable, with its command link open.
struct SimMouse {
    explicit SimMouse(Clock& clock) : device(clock) {
        SetUpTestMouse(device);
        DeviceLink& link = device.CommandLink();
        std::lock_guard io(link.IoLock());
        plugged = sim.PlugCable() &&
                  link.WiredInterface().Open(sim.Cable().CommandPath(), true, true, true, false);
        link.SetOpened(plugged);
        link.SetConnection(kConnectionCable);
    }
    // The colour of LED 0 after one lighting pass at `nowMs`.
    LedColour Shown(uint64_t nowMs) {
        device.RunLightingPasses(1, nowMs);
        return device.Frame()->at(0);
    }
    SimulatedDevice sim{SimKind::Mouse, SimOptions{}};
    CZentrelMouseDevice device;
    bool plugged = false;
};

class LightSyncOnSim : public testing::Test {
  protected:
    void SetUp() override { setenv("XDG_DATA_HOME", home_.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    TempDir home_{"r730-sync"};
    ManualClock clock_;
};

// What breathing shows `elapsedMs` after its phase clock started: one step at
// the start and one per interval after it.
LedColour BreathingAfter(const LightInfo& light, uint64_t elapsedMs) {
    PreviewState state;
    LedFrame frame(1);
    const uint64_t steps = elapsedMs / (uint64_t{TicksOf(light.speed)} * kLightTickMs) + 1;
    for (uint64_t i = 0; i < steps; ++i)
        StepBreathing(state, light, frame);
    return frame[0];
}

TEST_F(LightSyncOnSim, MembersShowOnePhaseWhateverTheirStartAndOthersKeepTheirOwn) {
    SimMouse leader(clock_), late(clock_), other(clock_);
    ASSERT_TRUE(leader.plugged && late.plugged && other.plugged);
    const LightInfo breathing = Light(kMouseBreathing, 200, 40, 0);
    leader.device.SetLightInfo(breathing);
    late.device.SetLightInfo(Light(kMouseStatic, 0, 255, 0));
    other.device.SetLightInfo(Light(kMouseStatic, 0, 0, 255));
    const LedColour otherOwn = other.Shown(clock_.NowMs());

    LightSync sync(clock_, false);
    const uint64_t start = clock_.NowMs();
    sync.SetMember(leader.device, true);
    ASSERT_TRUE(sync.RunDue().has_value());
    clock_.Advance(777);  // the second mouse joins later, in the middle of a step
    sync.SetMember(late.device, true);
    sync.RunDue();
    // Both show the colour of the shared phase, not one counted from their joining.
    const LedColour expected = BreathingAfter(breathing, 777);
    EXPECT_EQ(leader.Shown(clock_.NowMs()), expected);
    EXPECT_EQ(late.Shown(clock_.NowMs()), expected);
    EXPECT_NE(expected, BreathingAfter(breathing, 0));
    for (const uint64_t step : {5u, 36u, 2000u}) {
        clock_.Advance(step);
        const std::optional<uint64_t> next = sync.RunDue();
        ASSERT_TRUE(next.has_value());
        EXPECT_LE(*next, uint64_t{TicksOf(breathing.speed)} * kLightTickMs);
        const LedColour now = BreathingAfter(breathing, clock_.NowMs() - start);
        EXPECT_EQ(leader.Shown(clock_.NowMs()), now) << step;
        EXPECT_EQ(late.Shown(clock_.NowMs()), now) << step;
    }
    // The device outside the group was never touched.
    EXPECT_FALSE(other.device.Synchronised());
    EXPECT_EQ(other.Shown(clock_.NowMs()), otherOwn);

    // A member that leaves draws its own effect again at its next pass.
    sync.SetMember(late.device, false);
    sync.RunDue();
    EXPECT_FALSE(late.device.Synchronised());
    EXPECT_EQ(late.Shown(clock_.NowMs()), (LedColour{0, 255, 0, kBrightness[4]}));

    // A leader effect without a common effect (wave) leaves every device to its own.
    leader.device.SetLightInfo(Light(kMouseWave, 1, 2, 3));
    EXPECT_FALSE(sync.RunDue().has_value());
    EXPECT_FALSE(leader.device.Synchronised());
    EXPECT_FALSE(sync.Colour().has_value());
}

TEST_F(LightSyncOnSim, OnlyAMouseOrKeyboardWithAnOpenLinkLeads) {
    SimMouse first(clock_), second(clock_);
    ASSERT_TRUE(first.plugged && second.plugged);
    first.device.SetLightInfo(Light(kMouseStatic, 10, 20, 30));
    second.device.SetLightInfo(Light(kMouseStatic, 90, 80, 70));
    LightSync sync(clock_, false);
    sync.SetMember(first.device, true);
    sync.SetMember(second.device, true);
    // Static has a single step: nothing is due until something changes.
    EXPECT_FALSE(sync.RunDue().has_value());
    EXPECT_EQ(sync.Colour(), (LedColour{10, 20, 30, kBrightness[4]}));

    // The first one is unplugged: the next one leads.
    first.device.CommandLink().SetOpened(false);
    sync.RunDue();
    EXPECT_EQ(sync.Colour(), (LedColour{90, 80, 70, kBrightness[4]}));
    EXPECT_EQ(second.Shown(clock_.NowMs()), *sync.Colour());

    // No leader at all: nothing is synchronised.
    second.device.CommandLink().SetOpened(false);
    EXPECT_FALSE(sync.RunDue().has_value());
    EXPECT_FALSE(sync.Colour().has_value());
    EXPECT_FALSE(second.device.Synchronised());
}

// The headset is sent every frame it draws: the synchronised colour reaches it.
TEST_F(LightSyncOnSim, TheColourReachesAHeadsetThroughItsLightOutput) {
    SimMouse leader(clock_);
    ASSERT_TRUE(leader.plugged);
    leader.device.SetLightInfo(Light(kMouseStatic, 100, 200, 60));
    SimulatedDevice headsetSim(SimKind::Headset, SimOptions{});
    CZentrelHS6533Device headset(clock_);
    SetUpDevice(headset, RowOf(DeviceKind::Headset));
    LinkTimeouts t;
    t.wiredMs = t.receiverMs = 300;
    t.pauseBeforeReadMs = 1;
    headset.CommandLink().SetTimeouts(t);
    headset.LoadLibraries();
    headset.LoadHeadsetProfile();
    {
        DeviceLink& link = headset.CommandLink();
        std::lock_guard io(link.IoLock());
        ASSERT_TRUE(headsetSim.PlugCable());
        ASSERT_TRUE(
            link.WiredInterface().Open(headsetSim.Cable().CommandPath(), true, true, true, false));
        link.SetOpened(true);
        link.SetConnection(kConnectionCable);
    }
    ASSERT_EQ(headset.ReadHeadset(), kResultOk);
    headset.StopLightingThread();  // the test draws the passes itself
    headset.SetLightControl(true);

    LightSync sync(clock_, false);
    sync.SetMember(leader.device, true);
    sync.SetMember(headset, true);
    sync.RunDue();
    headset.RunLightingPasses(1, clock_.NowMs());
    ASSERT_TRUE(headset.WaitLightOutputIdle(2000));
    const SimMemory m = headsetSim.Firmware().Memory();
    // Reports 0xAA to 0xAC carry red, green and blue of LEDs 1 to 6.
    ASSERT_GE(m.lightReports.size(), 3u);
    ASSERT_GE(m.lightReports[0].size(), 5u);
    EXPECT_EQ(m.lightReports[0][4], 100 * 255 / 256);
    EXPECT_EQ(m.lightReports[1][4], 200 * 255 / 256);
    EXPECT_EQ(m.lightReports[2][4], 60 * 255 / 256);
    headset.StopThreads();
}

TEST_F(LightSyncOnSim, TheThreadRunsOnlyWhileADeviceIsSynchronisedAndEndsPromptly) {
    SteadyClock& clock = SteadyClock::Instance();
    SimMouse mouse(clock);
    ASSERT_TRUE(mouse.plugged);
    mouse.device.SetLightInfo(Light(kMouseStatic, 1, 2, 3));
    LightSync sync(clock);
    EXPECT_FALSE(sync.ThreadRunning());

    const auto waitFor = [](auto done) {
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        return done();
    };
    sync.SetMember(mouse.device, true);
    EXPECT_TRUE(sync.ThreadRunning());
    ASSERT_TRUE(waitFor([&] { return mouse.device.Synchronised(); }));
    // Static: one step, then the thread sleeps until something changes.
    const uint64_t rounds = sync.Rounds();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(sync.Rounds(), rounds);

    // Nobody synchronised: the thread hands the device back and ends.
    sync.SetMember(mouse.device, false);
    EXPECT_TRUE(waitFor([&] { return !sync.ThreadRunning(); }));
    EXPECT_FALSE(mouse.device.Synchronised());

    // It comes back with the next member, steps breathing, and stops within its wait.
    mouse.device.SetLightInfo(Light(kMouseBreathing, 1, 2, 3));
    sync.SetMember(mouse.device, true);
    ASSERT_TRUE(waitFor([&] { return sync.Rounds() > rounds + 3; }));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(sync.Stop(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_FALSE(sync.ThreadRunning());
    sync.SetMember(mouse.device, false);  // after Stop nothing starts again
    sync.SetMember(mouse.device, true);
    EXPECT_FALSE(sync.ThreadRunning());
}

}  // namespace
