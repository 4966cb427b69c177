// r730ctl mousepad and DEVICE battery against the simulated devices, through
// the program (their memory kept in a state file between runs).
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/mouse_program.h"

namespace {

TEST(MousePadCommand, ShowsThePadAndRestoresItsDefaults) {
    const MouseProgram pad{"--simulate=mousepad", "mousepad"};
    Json::Value v = pad.Json({"show"});
    EXPECT_EQ(v["connection"].asString(), "cable");
    EXPECT_EQ(v["light_effect"]["name"].asString(), "Wave");  // the shipped default profile
    // The pad's factory block: breathing (mode 2) at speed byte 2, as the host mirrors it.
    EXPECT_EQ(v["block"][1].asInt(), 2);
    EXPECT_EQ(v["block"][3].asInt(), 2);
    EXPECT_EQ(v["phone_type"].asString(), "none");

    v = pad.Json({"defaults"});
    EXPECT_TRUE(v["sent"].asBool()) << v;
    const std::vector<uint8_t> settings = pad.DeviceArea("settings");
    ASSERT_GE(settings.size(), 9u);
    EXPECT_EQ(settings[1], 0);  // wave
    EXPECT_EQ(settings[2], 4);
    EXPECT_EQ(settings[3], 2);  // speed level 2
    EXPECT_EQ(settings[5], 1);  // colourful
    EXPECT_EQ(settings[6], 255);

    EXPECT_EQ(pad.Run({"blink"}).exitCode, 2);
    EXPECT_EQ(pad.Run({}).exitCode, 2);
}

// The lighting commands of every kind reach the pad too: the effect goes into
// its profile and, as its mode number, into the pad's block.
TEST(MousePadCommand, LightingEditsReachTheProfileAndThePad) {
    const MouseProgram pad{"--simulate=mousepad", "mousepad"};
    const ProgramRun run = pad.Run({"light", "effect", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pad.Profile()["LightInfo"]["SelectItem"].asInt(), 3);
    EXPECT_EQ(pad.DeviceArea("settings").at(1), 3);  // static: mode 3 in the pad's list
    EXPECT_EQ(pad.Run({"light", "brightness", "1"}).exitCode, 0);
    EXPECT_EQ(pad.DeviceArea("settings").at(2), 1);
}

TEST(BatteryCommand, EachDeviceItsOwnRecord) {
    const MouseProgram mouse{"--simulate=mouse@receiver", "mouse"};
    Json::Value v = mouse.Json({"battery"});
    EXPECT_EQ(v["percent"].asInt(), 85);
    EXPECT_EQ(v["charging"].asInt(), 0);
    EXPECT_EQ(v["connection"].asString(), "receiver");
    EXPECT_FALSE(v.isMember("phone_type"));

    const MouseProgram pad{"--simulate=mousepad", "mousepad"};
    v = pad.Json({"battery"});
    EXPECT_EQ(v["connection"].asString(), "cable");
    EXPECT_EQ(v["phone_type"].asString(), "none");
    EXPECT_FALSE(v.isMember("percent"));  // a pad has no battery

    const ProgramRun text = mouse.Run({"battery"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("85%"), std::string::npos) << text.out;

    const MouseProgram headset{"--simulate=headset", "headset"};
    EXPECT_EQ(headset.Run({"battery"}).exitCode, 2);
}

}  // namespace
