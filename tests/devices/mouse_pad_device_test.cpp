// The mouse pad: its settings block and mirror, its own effect steps, and the
// pad object against the simulated pad.
#include "devices/zentrel_mouse_pad_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "devices/device_kind.h"
#include "devices/light_tables.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/json_file_util.h"
#include "sim/sim_device.h"
#include "tests/temp_dir.h"

namespace {

// The pad's effect list as shipped: mode number = index, 0-8.
const std::vector<int> kModes = {0, 1, 2, 3, 4, 5, 6, 7, 8};

TEST(PadBlock, SpeedAndEffectBetweenMirrorAndWire) {
    struct Case {
        uint8_t mirrorEffect, mirrorSpeed;
        std::vector<int> modes;
        uint8_t wireEffect, wireSpeed;
    };
    const Case cases[] = {
        {3, 1, kModes, 3, 3},                           // speed 1 is byte 3 = 3
        {12, 4, kModes, 0, 0},                          // a user-defined effect: effect 0's mode
        {9, 0, kModes, 0, 4},                           // 9 counts as user-defined too
        {2, 2, {5, 6, 7, 8, 9, 10, 11, 12, 13}, 7, 2},  // the list's mode, not the index
        {7, 2, {4, 5, 6}, 4, 2},  // an index the list has no mode for: effect 0's
        {1, 9, kModes, 1, 0},     // a speed level above 4 is the fastest, not a wrapped byte
    };
    for (const Case& c : cases) {
        PadBlock mirror{};
        mirror[kPadByteEffect] = c.mirrorEffect;
        mirror[kPadByteSpeed] = c.mirrorSpeed;
        mirror[kPadByteDirection] = 1;
        mirror[20] = 0x5A;
        const PadBlock wire = PadWireBlock(mirror, c.modes);
        EXPECT_EQ(wire[kPadByteEffect], c.wireEffect) << int{c.mirrorEffect};
        EXPECT_EQ(wire[kPadByteSpeed], c.wireSpeed) << int{c.mirrorSpeed};
        EXPECT_EQ(wire[kPadByteDirection], 1);
        EXPECT_EQ(wire[20], 0x5A);
    }

    std::array<uint8_t, kPadReadLength> read{};
    read[0] = 9;  // the block's own byte 0 gives way to the active profile
    read[kPadByteEffect] = 7;
    read[kPadByteSpeed] = 3;
    read[kPadByteRed] = 200;
    read[25] = 0xEE;  // beyond the 21 bytes
    PadBlock mirror = PadMirrorOf(read, 2, kModes);
    EXPECT_EQ(mirror[0], 2);
    EXPECT_EQ(mirror[kPadByteEffect], 7);  // the zone ripple
    EXPECT_EQ(mirror[kPadByteSpeed], 1);
    EXPECT_EQ(mirror[kPadByteRed], 200);
    read[kPadByteEffect] = 42;  // a mode no effect has stays as it is
    read[kPadByteSpeed] = 200;  // reads as the slowest
    mirror = PadMirrorOf(read, 0, kModes);
    EXPECT_EQ(mirror[kPadByteEffect], 42);
    EXPECT_EQ(mirror[kPadByteSpeed], 0);
    EXPECT_EQ(PadMirrorOf(read, 0, std::vector<int>{3, 42})[kPadByteEffect], 1);
}

LightInfo Colour(uint8_t effect, bool multiColor, uint8_t fx = 1) {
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

TEST(PadEffects, SingleColourWaveAtPhase95) {
    LedFrame leds(kPadLedCount);
    uint8_t phase = 94;  // the step moves it to 95
    PadWaveStep(phase, Colour(0, false), leds);
    EXPECT_EQ(phase, 95);
    EXPECT_EQ(leds[0].alpha, 255 * Wave96()[0] / 256);
    EXPECT_EQ(leds[1].alpha, 255 * Wave96()[7] / 256);
    EXPECT_EQ(leds[2].alpha, 255 * Wave96()[14] / 256);
    EXPECT_EQ(leds[1].red, 255);
    EXPECT_EQ(leds[1].green, 100);
    // Colourful: spectrum entries 7 apart from LED to LED.
    phase = 10;
    PadWaveStep(phase, Colour(0, true), leds);
    EXPECT_EQ(phase, 11);
    EXPECT_EQ((Rgb{leds[0].red, leds[0].green, leds[0].blue}), Spectrum()[12]);
    EXPECT_EQ((Rgb{leds[3].red, leds[3].green, leds[3].blue}), Spectrum()[33]);
}

// The seeded ripples light something and move on, zone by zone (both LEDs of
// a zone alike, LED 0 untouched) or LED by LED.
TEST(PadEffects, SeededRipplesShowAndMove) {
    for (uint8_t fx = 0; fx <= 1; ++fx) {
        ReactiveState reactive;
        reactive.wave[0] = 1;
        PadRippleState s;
        LedFrame leds(kPadLedCount);
        uint8_t phase = 0;
        std::vector<size_t> litZones;
        for (int frame = 0; frame < 30; ++frame) {
            PadZoneRippleStep(phase, s, reactive, Colour(7, false, fx), leds);
            for (const auto& zone : kPadZones)
                EXPECT_EQ(leds[zone[0]], leds[zone[1]]);
            EXPECT_EQ(leds[0], LedColour{});
            for (size_t z = 0; z < kPadZones.size(); ++z)
                if (leds[kPadZones[z][0]].alpha > 200)
                    litZones.push_back(z);
        }
        // The lit place moved over several zones.
        std::sort(litZones.begin(), litZones.end());
        litZones.erase(std::unique(litZones.begin(), litZones.end()), litZones.end());
        EXPECT_GE(litZones.size(), 3u) << "fx " << int{fx};

        reactive = ReactiveState{};
        reactive.wave[0] = 1;
        s = PadRippleState{};
        std::vector<size_t> litLeds;
        for (int frame = 0; frame < 60; ++frame) {
            PadLedRippleStep(phase, s, reactive, Colour(6, true, fx), leds);
            for (size_t i = 0; i < leds.size(); ++i)
                if (leds[i].alpha > 200)
                    litLeds.push_back(i);
        }
        std::sort(litLeds.begin(), litLeds.end());
        litLeds.erase(std::unique(litLeds.begin(), litLeds.end()), litLeds.end());
        EXPECT_GE(litLeds.size(), 5u) << "fx " << int{fx};
    }
}

// A pad object opened on a simulated pad, with its files in a fresh folder.
class PadOnSim : public testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", home_.Path().c_str(), 1);
        Plug(SimOptions{});
    }
    void TearDown() override {
        pad_.reset();
        unsetenv("XDG_DATA_HOME");
    }
    void Plug(const SimOptions& options) {
        pad_.reset();
        sim_ = std::make_unique<SimulatedDevice>(SimKind::MousePad, options);
        pad_ = std::make_unique<CZentrelMousePadDevice>();
        SetUpDevice(*pad_, RowOf(DeviceKind::MousePad));
        LinkTimeouts t;
        t.wiredMs = t.receiverMs = 300;
        t.pauseBeforeReadMs = 1;
        pad_->CommandLink().SetTimeouts(t);
        // As the application prepares it, without a page (which would take the LEDs away).
        pad_->LoadLibraries();
        pad_->LoadPadProfile();
        DeviceLink& link = pad_->CommandLink();
        std::lock_guard io(link.IoLock());
        ASSERT_TRUE(sim_->PlugCable());
        ASSERT_TRUE(
            link.WiredInterface().Open(sim_->Cable().CommandPath(), true, true, true, false));
        link.SetOpened(true);
        link.SetConnection(kConnectionCable);
    }
    void Read() {
        EXPECT_EQ(pad_->ReadPad(), kResultOk);
        pad_->StopLightingThread();
    }
    std::vector<uint8_t> PadBlockAt(size_t offset) {
        const SimMemory m = sim_->Firmware().Memory();
        return {m.settings.begin() + static_cast<long>(offset),
                m.settings.begin() + static_cast<long>(offset + kPadBlockSize)};
    }
    Json::Value ProfileFile() {
        return CJsonFileUtil::ReadJsonFile(pad_->Profile().GetProfilePath())["Device"][0];
    }

    TempDir home_{"r730-pad"};
    std::unique_ptr<SimulatedDevice> sim_;
    std::unique_ptr<CZentrelMousePadDevice> pad_;
};

TEST_F(PadOnSim, LightingEditReachesThePadInWireForm) {
    Read();
    LightInfo light = Colour(3, false, 1);
    light.speed = 1;
    light.light = 2;
    DeviceCommit c = pad_->EditLight(light);
    EXPECT_TRUE(c.ok()) << c.saved << " " << c.sent;
    std::vector<uint8_t> block = PadBlockAt(0);
    EXPECT_EQ(block[kPadByteEffect], 3);
    EXPECT_EQ(block[kPadByteBrightness], 2);
    EXPECT_EQ(block[kPadByteSpeed], 3);      // speed 1, reversed
    EXPECT_EQ(block[kPadByteDirection], 1);  // the direction the user chose
    EXPECT_EQ((std::vector<uint8_t>(block.begin() + 5, block.begin() + 9)),
              (std::vector<uint8_t>{0, 255, 100, 0}));
    EXPECT_EQ(ProfileFile()["LightInfo"]["Speed"].asInt(), 1);

    // A user-defined effect goes as effect 0's mode; the mirror keeps the
    // index, so the page goes on playing the custom effect.
    light.selectItem = 12;
    c = pad_->EditLight(light);
    EXPECT_TRUE(c.ok());
    EXPECT_EQ(PadBlockAt(0)[kPadByteEffect], 0);
    EXPECT_EQ(pad_->Mirror()[kPadByteEffect], 12);
    EXPECT_EQ(pad_->Mirror()[kPadByteSpeed], 1);
    EXPECT_EQ(ProfileFile()["LightInfo"]["SelectItem"].asInt(), 12);

    // A pad that does not answer: the profile keeps the edit, the result says so.
    sim_->UnplugCable();
    light.selectItem = 2;
    c = pad_->EditLight(light);
    EXPECT_EQ(c.saved, 0);
    EXPECT_NE(c.sent, kResultOk);
    EXPECT_EQ(ProfileFile()["LightInfo"]["SelectItem"].asInt(), 2);
}

TEST_F(PadOnSim, BlockReadSelectsTheZoneRipple) {
    Read();
    SimMemory m = sim_->Firmware().Memory();
    m.settings[0] = 0;
    m.settings[kPadByteEffect] = 7;
    m.settings[kPadByteSpeed] = 3;
    m.settings[kPadByteMultiColor] = 0;
    sim_->Firmware().SetMemory(m);
    EXPECT_EQ(pad_->ReadPadSettings(), kResultOk);
    EXPECT_EQ(pad_->Mirror()[kPadByteEffect], 7);
    EXPECT_EQ(pad_->Mirror()[kPadByteSpeed], 1);
    // The preview plays the zone ripple: the two LEDs of a zone alike, LED 0 dark.
    pad_->RunLightingPasses(400, 1000);
    const LedFrame frame = *pad_->Frame();
    ASSERT_EQ(frame.size(), kPadLedCount);
    for (const auto& zone : kPadZones)
        EXPECT_EQ(frame[zone[0]], frame[zone[1]]);
    EXPECT_EQ(frame[0].alpha, 0);

    // A failed read leaves the mirror as it was.
    sim_->UnplugCable();
    EXPECT_NE(pad_->ReadPadSettings(), kResultOk);
    EXPECT_EQ(pad_->Mirror()[kPadByteEffect], 7);
}

TEST_F(PadOnSim, LightListItemsOverrideTheMainEffectLedByLed) {
    Json::Value file = CJsonFileUtil::ReadJsonFile(pad_->Profile().GetProfilePath());
    Json::Value& device = file["Device"][0];
    device["LightInfo"]["SelectItem"] = 3;  // static
    device["LightInfo"]["Light"] = 4;
    device["LightList"][3]["LEDREGMode"] = 4;  // off
    Json::Value item = device["LightList"][3];
    item["LEDREGMode"] = 1;
    device["LightList"][15] = item;  // beyond the pad's LEDs: ignored
    ASSERT_EQ(CJsonFileUtil::WriteJsonFile(pad_->Profile().GetProfilePath(), file), 0);
    Read();
    pad_->RunLightingPasses(100, 500);
    const LedFrame frame = *pad_->Frame();
    ASSERT_EQ(frame.size(), kPadLedCount);
    EXPECT_EQ(DeviceColour(frame[3]), (Rgb{0, 0, 0}));
    for (size_t i : {0u, 2u, 4u, 14u})
        EXPECT_NE(DeviceColour(frame[i]), (Rgb{0, 0, 0})) << i;
}

TEST_F(PadOnSim, RestoreDefaultsReplacesTheProfile) {
    Read();
    LightInfo light = Colour(4, false);
    light.red = 1;
    ASSERT_TRUE(pad_->EditLight(light).ok());
    ASSERT_EQ(ProfileFile()["LightInfo"]["SelectItem"].asInt(), 4);
    EXPECT_EQ(pad_->RestorePadDefaults(), 0);
    const Json::Value defaults =
        CJsonFileUtil::ReadJsonFile(pad_->Profile().GetDefaultPath())["Device"][0];
    EXPECT_EQ(ProfileFile(), defaults);
    EXPECT_EQ(pad_->LightState().selectItem, defaults["LightInfo"]["SelectItem"].asInt());
    EXPECT_EQ(pad_->LightState().red, defaults["LightInfo"]["Red"].asInt());
    EXPECT_EQ(pad_->Mirror()[kPadByteEffect], defaults["LightInfo"]["SelectItem"].asInt());
}

TEST_F(PadOnSim, StatusCarriesThePhoneOnThePad) {
    for (uint8_t phone = 0; phone <= 3; ++phone) {
        SimOptions o;
        o.phoneType = phone;
        Plug(o);
        StatusBytes record{};
        EXPECT_EQ(pad_->ReadPadStatus(record), kResultOk);
        EXPECT_EQ(record[5], phone);
        EXPECT_EQ(record[3], 0);  // by cable
        EXPECT_TRUE(pad_->StatusKnown());
    }
}

}  // namespace
