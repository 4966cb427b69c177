// r730ctl DEVICE light: the light state, the effect list, LED overlays and
// user-defined effects against the simulated devices, through the program.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/mouse_program.h"

namespace {

// Effect 1 writes byte 1 of the mouse's settings area. Colour #ff8000 puts its middle pair, 0x80,
// into byte 7 and its red 255 into the profile's LightInfo, and light show reads the colour back.
TEST(LightCommand, MouseLightStateReachesTheProfileAndTheMouse) {
    const MouseProgram mouse("--simulate=mouse", "mouse");
    Json::Value v = mouse.Json({"light", "effect", "1"});
    EXPECT_TRUE(v["sent"].asBool()) << v;
    EXPECT_EQ(v["effect_name"].asString(), "Breathing");
    EXPECT_EQ(mouse.DeviceArea("settings").at(1), 1);
    v = mouse.Json({"light", "colour", "#ff8000"});
    EXPECT_EQ(v["colour"].asString(), "#ff8000");
    EXPECT_FALSE(v["colourful"].asBool());
    EXPECT_EQ(mouse.DeviceArea("settings").at(7), 0x80);
    EXPECT_EQ(mouse.Profile()["LightInfo"]["Red"].asInt(), 255);
    EXPECT_EQ(mouse.Json({"light", "show"})["colour"].asString(), "#ff8000");

    // Wrong use touches nothing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"light", "brightness", "5"},
          {"light", "colour", "orange"},
          {"light", "direction", "up"},
          {"light", "effect", "99"},
          {"light", "led", "2", "glow"}}) {
        // Each wrong value, such as an out-of-range brightness, an unknown colour name or effect
        // 99, must exit 2.
        const ProgramRun run = mouse.Run(args);
        EXPECT_EQ(run.exitCode, 2) << args[1] << " " << args[2] << ": " << run.err;
    }
    // The mouse lists 11 effects: effect 9 is marked not visible, and effect 10's device_mode is
    // 10.
    const Json::Value effects = mouse.Json({"light", "effects"});
    ASSERT_EQ(effects.size(), 11u);
    EXPECT_EQ(effects[9]["visible"].asBool(), false);
    EXPECT_EQ(effects[10]["device_mode"].asInt(), 10);
}

TEST(LightCommand, KeyboardOverlaysAndUserDefinedEffects) {
    const MouseProgram keyboard("--simulate=keyboard", "keyboard");
    // Turning LED 3 off stores LEDREGMode 4 in the profile's LightList[3]; LED 500 has no entry
    // and exits 2.
    ProgramRun run = keyboard.Run({"light", "led", "3", "off"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(keyboard.Profile()["LightList"][3]["LEDREGMode"].asInt(), 4);
    run = keyboard.Run({"light", "led", "500", "off"});
    EXPECT_EQ(run.exitCode, 2) << run.err;

    run = keyboard.Run({"light", "custom", "new", "Siren"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each step is a comma list whose first field is the mode, whose fifth is a colour ("#ff0000"
    // or "multi") and whose last is the time, as the show below reads back: 500 for step 0.
    run = keyboard.Run(
        {"light", "custom", "steps", "0", "static,4,2,0,#ff0000,500", "flash,3,1,0,multi,1000"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json::Value steps = keyboard.Json({"light", "custom", "steps", "0", "show"});
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1]["mode"].asString(), "flash");
    EXPECT_EQ(steps[1]["colour"].asString(), "multi");
    EXPECT_EQ(steps[0]["time"].asInt(), 500);
    const Json::Value effects = keyboard.Json({"light", "effects"});
    // A new user-defined effect is appended to the end of the effects list and is flagged
    // user_defined.
    EXPECT_EQ(effects[effects.size() - 1]["name"].asString(), "Siren");
    EXPECT_TRUE(effects[effects.size() - 1]["user_defined"].asBool());
    EXPECT_EQ(keyboard.Run({"light", "custom", "rename", "0", "Police"}).exitCode, 0);
    EXPECT_EQ(keyboard.Json({"light", "custom", "list"})[0]["name"].asString(), "Police");
    // Reusing an existing name is a refusal with exit 1, not a usage error.
    run = keyboard.Run({"light", "custom", "new", "Police"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("an effect of that name exists"), std::string::npos) << run.err;
    run = keyboard.Run({"light", "custom", "select", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(keyboard.Profile()["LightInfo"]["CustomItem"].asInt(), 0);
    // Selecting custom effect 0 sets both CustomItem and SelectItem in the profile to 0, and light
    // show then reports user_effect 0 under its new name.
    EXPECT_EQ(keyboard.Profile()["LightInfo"]["SelectItem"].asInt(), 0);  // played by the runner
    const Json::Value shown = keyboard.Json({"light", "show"});
    EXPECT_EQ(shown["user_effect"].asInt(), 0) << shown;
    EXPECT_EQ(shown["effect_name"].asString(), "Police");
    EXPECT_EQ(keyboard.Run({"light", "custom", "delete", "0"}).exitCode, 0);
    EXPECT_EQ(keyboard.Json({"light", "custom", "list"}).size(), 0u);
    // Once the only custom effect is deleted, index 0 no longer exists, so a second delete exits
    // 2.
    EXPECT_EQ(keyboard.Run({"light", "custom", "delete", "0"}).exitCode, 2);
}

}  // namespace
