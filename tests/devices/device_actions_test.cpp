// The lighting actions that reach past one device's own page: the effect
// carried to every keyboard and mouse ("deng_same_mode"), and the lighting of
// game events with its return five seconds later.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "devices/clock.h"
#include "devices/game_light.h"
#include "devices/light_apply.h"
#include "devices/same_mode.h"
#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/json_file_util.h"
#include "sim/sim_device.h"
#include "tests/devices/test_keyboard.h"
#include "tests/devices/test_mouse.h"

namespace {

// Builds a LightInfo with a fixed colour (0x12, 0x34, 0x56), fx 1 and a single colour. Two calls
// with the same effect, brightness and speed therefore compare equal, so the tests can build the
// expected result from the mapped effect alone.
LightInfo Light(uint8_t effect, uint8_t brightness = 3, uint8_t speed = 2) {
    LightInfo l;
    l.selectItem = effect;
    l.light = brightness;
    l.speed = speed;
    l.fx = 1;
    l.multiColor = 0;
    l.red = 0x12;
    l.green = 0x34;
    l.blue = 0x56;
    return l;
}

TEST(SameModeLight, MapsThroughTheSharedEffects) {
    struct Case {
        DeviceKind source;
        uint8_t from;
        DeviceKind target;
        // The effect the target should end with, or nullopt when SameModeLight should return
        // nothing, as for a wave source or a pad or headset target.
        std::optional<uint8_t> taken;
    };
    const Case cases[] = {
        {DeviceKind::Mouse, 6, DeviceKind::Keyboard, 23},   // flash
        {DeviceKind::Mouse, 6, DeviceKind::Mouse, 6},       //
        {DeviceKind::Mouse, 1, DeviceKind::Keyboard, 5},    // breathing
        {DeviceKind::Mouse, 0, DeviceKind::Keyboard, 6},    // static
        {DeviceKind::Keyboard, 4, DeviceKind::Mouse, 3},    // spectrum
        {DeviceKind::Keyboard, 28, DeviceKind::Mouse, 10},  // off
        {DeviceKind::MousePad, 4, DeviceKind::Keyboard, 23},
        {DeviceKind::Headset, 8, DeviceKind::Mouse, 10},
        {DeviceKind::Mouse, 2, DeviceKind::Keyboard, std::nullopt},  // wave: not shared
        {DeviceKind::Keyboard, 17, DeviceKind::Mouse, std::nullopt},
        {DeviceKind::Mouse, 6, DeviceKind::MousePad, std::nullopt},  // pads only give
        {DeviceKind::Mouse, 6, DeviceKind::Headset, std::nullopt},
    };
    for (const Case& c : cases) {
        // The current state differs from Light's defaults in effect, brightness and speed, and it
        // carries its own zzccLedMode, customGroup and oldLedMode. The comparison therefore shows
        // which fields come from the source and which stay with the target.
        LightInfo current = Light(9, 0, 0);
        current.zzccLedMode = 2;
        current.customGroup = 1;
        current.oldLedMode = 7;
        const std::optional<LightInfo> taken =
            SameModeLight(c.source, Light(c.from), c.target, current);
        // The source effect labels a failing case, since several cases share the same source
        // value.
        ASSERT_EQ(taken.has_value(), c.taken.has_value()) << int(c.from);
        if (!taken)
            continue;
        // Brightness 3 and speed 2 are Light's defaults, the same as the source's. The full
        // compare therefore also checks that they are carried over from the source.
        LightInfo want = Light(*c.taken);
        want.zzccLedMode = 2;  // the target's own fields stay
        want.customGroup = 1;
        want.oldLedMode = 7;
        EXPECT_EQ(*taken, want) << int(c.from);
    }
}

// With w 0, the value 0x02030405 splits into 5, 4, 3 and 2 for effect, brightness, speed and fx.
// The effect held before, 3, moves into oldLedMode, and the colour is untouched.
TEST(GameEventLight, WSaysWhatChanges) {
    LightInfo before = Light(3);
    before.oldLedMode = 9;
    // w 0: four bytes of v, low byte first; the effect shown is kept.
    std::optional<LightInfo> l = GameEventLight(before, 0, 0x02030405);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->selectItem, 5);
    EXPECT_EQ(l->light, 4);
    EXPECT_EQ(l->speed, 3);
    EXPECT_EQ(l->fx, 2);
    EXPECT_EQ(l->oldLedMode, 3);
    EXPECT_EQ(l->red, before.red);
    // An effect outside 1-20 is kept as 1.
    for (const uint8_t outside : {uint8_t{0}, uint8_t{21}, uint8_t{200}})
        EXPECT_EQ(GameEventLight(Light(outside), 0, 7)->oldLedMode, 1) << int(outside);
    // 20 is the highest effect still kept as it is.
    EXPECT_EQ(GameEventLight(Light(20), 0, 7)->oldLedMode, 20);
    // w 1 and 2: the effect only, from the low byte.
    for (int w : {1, 2}) {
        // Only the low byte 7 is taken. The full-struct compare shows that the higher bytes 0x0A,
        // 0x0B and 0x0C reach no other field.
        l = GameEventLight(before, w, 0x0A0B0C07);
        ASSERT_TRUE(l);
        LightInfo want = before;
        want.selectItem = 7;
        EXPECT_EQ(*l, want);
    }
    // Any w outside 0 to 2 yields nothing, so the caller can tell that the event was ignored.
    for (int w : {-1, 3, 100})
        EXPECT_FALSE(GameEventLight(before, w, 0x02030405));
    // GameReturnLight takes the effect back from oldLedMode, here 9.
    EXPECT_EQ(GameReturnLight(before).selectItem, 9);
}

// The wait counts from the last Start, not the first. After the restart at 3000 ms, 4999 ms later
// one millisecond remains, and at 5000 ms it falls due.
TEST(GameLightReturn, IsDueFiveSecondsAfterTheLastEvent) {
    ManualClock clock;
    GameLightReturn wait;
    EXPECT_FALSE(wait.TakeDue(clock.NowMs()));
    wait.Start(clock.NowMs());
    clock.Advance(3000);
    wait.Start(clock.NowMs());  // a second event starts the wait again
    clock.Advance(4999);
    EXPECT_EQ(wait.RemainingMs(clock.NowMs()), 1u);
    EXPECT_FALSE(wait.TakeDue(clock.NowMs()));
    clock.Advance(1);
    EXPECT_TRUE(wait.TakeDue(clock.NowMs()));
    EXPECT_FALSE(wait.TakeDue(clock.NowMs() + 10000));  // once
    // Reporting due once also clears the pending state.
    EXPECT_FALSE(wait.Pending());
}

// Two mice and a keyboard on simulated devices by cable, each read as the
// program reads it, in one data folder.
class DeviceActionsOnSim : public testing::Test {
  protected:
    // Each device is opened on its own simulator's cable and read once. Its lighting thread is
    // then stopped, so no lighting thread runs beside the tests.
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so it needs a writable array. XDG_DATA_HOME then
        // points the devices' profile files into this folder.
        char folder[] = "/tmp/r730-actions-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        setenv("XDG_DATA_HOME", folder, 1);
        for (int i = 0; i < 2; ++i) {
            mouseSims_[i] = std::make_unique<SimulatedDevice>(SimKind::Mouse, SimOptions{});
            mice_[i] = std::make_unique<CZentrelMouseDevice>();
            SetUpTestMouse(*mice_[i]);
            ASSERT_NO_FATAL_FAILURE(Open(*mice_[i], *mouseSims_[i]));
            ASSERT_EQ(mice_[i]->ReadMouse(), kResultOk);
            mice_[i]->StopLightingThread();
        }
        keyboardSim_ = std::make_unique<SimulatedDevice>(SimKind::Keyboard, SimOptions{});
        keyboard_ = std::make_unique<CZentrelKeyboardDevice>();
        SetUpTestKeyboard(*keyboard_);
        ASSERT_NO_FATAL_FAILURE(Open(*keyboard_, *keyboardSim_));
        ASSERT_EQ(keyboard_->ReadKeyboard(), kResultOk);
        keyboard_->StopLightingThread();
    }
    void TearDown() override {
        keyboard_.reset();
        mice_[0].reset();
        mice_[1].reset();
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(folder_);
    }
    // Opens the wired interface on the simulator's command path while holding the link's IO lock,
    // then marks the link opened and connected by cable. A failed ASSERT here only ends this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    static void Open(CZentrelUSBDevice& device, SimulatedDevice& sim) {
        DeviceLink& link = device.CommandLink();
        std::lock_guard io(link.IoLock());
        ASSERT_TRUE(sim.PlugCable());
        ASSERT_TRUE(link.WiredInterface().Open(sim.Cable().CommandPath(), true, true, true, false));
        link.SetOpened(true);
        link.SetConnection(kConnectionCable);
    }
    // Reads the first device's LightInfo from the saved profile file, so the tests check what
    // reached disk and not only the state in memory.
    static Json::Value SavedLight(const std::string& path) {
        return CJsonFileUtil::ReadJsonFile(path)["Device"][0]["LightInfo"];
    }
    // Counts the frames received on the simulated cable port whose byte 3 is the write-settings
    // command. Tests clear the received frames first, so only writes made afterwards are counted.
    static int SettingsWrites(SimulatedDevice& sim) {
        int n = 0;
        for (const SimFrame& f : sim.Cable().Port().ReceivedFrames())
            n += f[3] == kCmdWriteSettings;
        return n;
    }

    std::string folder_;
    std::unique_ptr<SimulatedDevice> mouseSims_[2];
    std::unique_ptr<CZentrelMouseDevice> mice_[2];
    std::unique_ptr<SimulatedDevice> keyboardSim_;
    std::unique_ptr<CZentrelKeyboardDevice> keyboard_;
};

// Mouse effect 6 becomes keyboard effect 23 and stays 6 on the other mouse. Each target's state,
// saved profile and firmware settings are all checked.
TEST_F(DeviceActionsOnSim, SameModeFromAFlashingMouseReachesKeyboardAndOtherMouse) {
    CZentrelMouseDevice& source = *mice_[0];
    ASSERT_TRUE(ApplyLightInfo(source, Light(6, 2, 1)).ok());
    const LightInfo otherBefore = mice_[1]->LightState();
    ASSERT_NE(otherBefore.selectItem, 6);

    EXPECT_TRUE(ApplySameMode(*keyboard_, DeviceKind::Mouse, source.LightState()));
    EXPECT_TRUE(ApplySameMode(*mice_[1], DeviceKind::Mouse, source.LightState()));

    EXPECT_EQ(keyboard_->LightState().selectItem, 23);
    EXPECT_EQ(SavedLight(keyboard_->Profile().GetProfilePath())["SelectItem"].asInt(), 23);
    const std::vector<uint8_t>& kb = keyboardSim_->Firmware().Memory().settings;
    EXPECT_EQ(kb.at(1), keyboard_->EffectCodes().at(23));  // the keyboard's code of 23
    EXPECT_EQ(kb.at(2), 2);                                // the source's brightness

    // The other mouse takes effect, brightness, speed and colour from the source. The three fields
    // copied below are the only ones expected to keep the target's earlier values.
    LightInfo want = Light(6, 2, 1);
    want.zzccLedMode = otherBefore.zzccLedMode;  // its own fields stay
    want.customGroup = otherBefore.customGroup;
    want.oldLedMode = otherBefore.oldLedMode;
    EXPECT_EQ(mice_[1]->LightState(), want);
    EXPECT_EQ(SavedLight(mice_[1]->Profile().GetProfilePath())["SelectItem"].asInt(), 6);
    EXPECT_EQ(mouseSims_[1]->Firmware().Memory().settings.at(1), 6);
}

// A wave (2) has no shared effect, so ApplySameMode returns false for both targets. Neither state
// changes, and neither simulator receives a settings write. The frames are cleared first so that
// the count covers only these calls.
TEST_F(DeviceActionsOnSim, SameModeFromAWaveChangesNothing) {
    ASSERT_TRUE(ApplyLightInfo(*mice_[0], Light(2)).ok());
    const LightInfo keyboardBefore = keyboard_->LightState();
    const LightInfo mouseBefore = mice_[1]->LightState();
    keyboardSim_->Cable().Port().ClearReceivedFrames();
    mouseSims_[1]->Cable().Port().ClearReceivedFrames();

    EXPECT_FALSE(ApplySameMode(*keyboard_, DeviceKind::Mouse, mice_[0]->LightState()));
    EXPECT_FALSE(ApplySameMode(*mice_[1], DeviceKind::Mouse, mice_[0]->LightState()));
    EXPECT_EQ(keyboard_->LightState(), keyboardBefore);
    EXPECT_EQ(mice_[1]->LightState(), mouseBefore);
    EXPECT_EQ(SettingsWrites(*keyboardSim_), 0);
    EXPECT_EQ(SettingsWrites(*mouseSims_[1]), 0);
}

// Effect 6 does map to the keyboard, yet with the keyboard's link closed ApplySameMode returns
// false and the state stays as it was.
TEST_F(DeviceActionsOnSim, SameModeSkipsADeviceWhoseLinkIsClosed) {
    ASSERT_TRUE(ApplyLightInfo(*mice_[0], Light(6)).ok());
    const LightInfo before = keyboard_->LightState();
    keyboard_->CommandLink().Close();
    EXPECT_FALSE(ApplySameMode(*keyboard_, DeviceKind::Mouse, mice_[0]->LightState()));
    EXPECT_EQ(keyboard_->LightState(), before);
}

// The events' example: bytes 5, 4, 3, 2; five seconds later the effect shown
// before is back, in the profile and on the mouse.
TEST_F(DeviceActionsOnSim, GameStartLightsTheMouseAndTheEffectComesBack) {
    CZentrelMouseDevice& mouse = *mice_[0];
    SimulatedDevice& sim = *mouseSims_[0];
    ASSERT_TRUE(ApplyLightInfo(mouse, Light(3)).ok());
    ManualClock clock;
    GameLightReturn wait;

    // Here the caller keeps the return wait: it is started after the event, and its due time
    // decides when ApplyGameReturn runs.
    ASSERT_TRUE(ApplyGameEvent(mouse, 0, 0x02030405));
    wait.Start(clock.NowMs());
    const Json::Value saved = SavedLight(mouse.Profile().GetProfilePath());
    EXPECT_EQ(saved["SelectItem"].asInt(), 5);
    EXPECT_EQ(saved["Light"].asInt(), 4);
    EXPECT_EQ(saved["Speed"].asInt(), 3);
    EXPECT_EQ(saved["Fx"].asInt(), 2);
    EXPECT_EQ(saved["OldLedmode"].asInt(), 3);
    // Firmware settings byte 1 gets the effect and byte 2 the brightness, the same bytes the
    // same-mode test reads.
    EXPECT_EQ(sim.Firmware().Memory().settings.at(1), 5);
    EXPECT_EQ(sim.Firmware().Memory().settings.at(2), 4);

    // One millisecond short of kGameLightReturnMs is not yet due; the next millisecond makes it
    // due.
    clock.Advance(kGameLightReturnMs - 1);
    EXPECT_FALSE(wait.TakeDue(clock.NowMs()));
    clock.Advance(1);
    ASSERT_TRUE(wait.TakeDue(clock.NowMs()));
    ASSERT_TRUE(ApplyGameReturn(mouse));
    EXPECT_EQ(mouse.LightState().selectItem, 3);
    EXPECT_EQ(SavedLight(mouse.Profile().GetProfilePath())["SelectItem"].asInt(), 3);
    EXPECT_EQ(sim.Firmware().Memory().settings.at(1), 3);
}

// An event with w 3 changes nothing; its return still brings "OldLedmode" back.
TEST_F(DeviceActionsOnSim, GameKillWithW3ChangesNothingButTheReturnRuns) {
    CZentrelMouseDevice& mouse = *mice_[0];
    LightInfo light = Light(6);
    light.oldLedMode = 1;
    ASSERT_TRUE(ApplyLightInfo(mouse, light).ok());
    mouseSims_[0]->Cable().Port().ClearReceivedFrames();
    // w 3 is outside 0 to 2, so nothing is applied and no settings frame is written.
    EXPECT_FALSE(ApplyGameEvent(mouse, 3, 0x02030405));
    EXPECT_EQ(mouse.LightState(), light);
    EXPECT_EQ(SettingsWrites(*mouseSims_[0]), 0);
    // The return still restores oldLedMode 1, set above, as the effect, both in the state and in
    // firmware settings byte 1.
    ASSERT_TRUE(ApplyGameReturn(mouse));
    EXPECT_EQ(mouse.LightState().selectItem, 1);
    EXPECT_EQ(mouseSims_[0]->Firmware().Memory().settings.at(1), 1);
}

}  // namespace
