// r730ctl keyboard: showing and changing the keyboard's settings and keys
// against the simulated keyboard, through the program (its memory kept in a
// state file between runs).
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/mouse_program.h"

namespace {

// The keyboard's receiver has the ids of the keyboard itself, so a keyboard
// reached only through it is taken for a cabled one: the receiver's link is
// tested on the device object (keyboard_device_test.cpp) and in the window.
class KeyboardCommand : public testing::Test {
  protected:
    MouseProgram keyboard_{"--simulate=keyboard", "keyboard"};
};

TEST_F(KeyboardCommand, SettingsGoWhereTheKeyboardKeepsThem) {
    Json::Value v = keyboard_.Json({"show"});
    EXPECT_EQ(v["connection"].asString(), "cable");
    EXPECT_EQ(v["repeat_rate"].asInt(), 31);  // the shipped default profile
    EXPECT_EQ(v["light_effect"]["name"].asString(), "Breathing");
    EXPECT_EQ(v["key_slots"].asInt(), 125);

    v = keyboard_.Json({"rate", "2"});
    EXPECT_TRUE(v["sent"].asBool()) << v;
    EXPECT_EQ(keyboard_.DeviceArea("settings").at(22), 2);
    EXPECT_EQ(keyboard_.Profile()["SystemStages"]["PollingRate"].asInt(), 2);
    v = keyboard_.Json({"winlock", "on"});
    EXPECT_EQ(keyboard_.DeviceArea("settings").at(21), 1);
    EXPECT_TRUE(keyboard_.Json({"show"})["winlock"].asBool());  // read back from the keyboard

    // The repeat settings are the host's: the keyboard's memory stays as it was.
    const std::vector<uint8_t> before = keyboard_.DeviceArea("settings");
    const ProgramRun run = keyboard_.Run({"repeat", "12"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "repeat rate: 31 -> 12\n");
    EXPECT_EQ(keyboard_.Run({"repeat-delay", "3"}).exitCode, 0);
    EXPECT_EQ(keyboard_.DeviceArea("settings"), before);
    EXPECT_EQ(keyboard_.Profile()["SystemStages"]["Repeat"].asInt(), 12);
    EXPECT_EQ(keyboard_.Profile()["SystemStages"]["RepeatDelay"].asInt(), 3);

    v = keyboard_.Json({"defaults"});
    EXPECT_EQ(v["settings"]["repeat_rate"].asInt(), 31);
    EXPECT_EQ(keyboard_.DeviceArea("settings").at(21), 0);
}

TEST_F(KeyboardCommand, AssignmentsReachTheSlotOfTheirPosition) {
    Json::Value keys = keyboard_.Json({"keys"})["keys"];
    ASSERT_EQ(keys.size(), 122u);
    Json::Value a;
    for (const Json::Value& k : keys)
        if (k["position"].asInt() == 64)
            a = k;
    EXPECT_EQ(a["label"].asString(), "keyboard_key_A");
    EXPECT_EQ(a["factory"].asString(), "0x200004");
    EXPECT_EQ(a["led"].asInt(), 64);
    const int slot = a["slot"].asInt();
    ASSERT_NE(slot, 64);  // the keyboard's slots are not in position order

    Json::Value v = keyboard_.Json({"assign", "64", "key", "ctrl+B"});
    EXPECT_TRUE(v["sent"].asBool()) << v;
    EXPECT_EQ(v["code"].asString(), "0x200105");
    std::vector<uint8_t> table = keyboard_.DeviceArea("key_table");
    EXPECT_EQ((std::vector<uint8_t>(table.begin() + slot * 3, table.begin() + slot * 3 + 3)),
              (std::vector<uint8_t>{0x20, 0x01, 0x05}));
    EXPECT_EQ(keyboard_.Profile()["KeyList"][64]["Assignment"].asUInt(), 0x200105u);

    v = keyboard_.Json({"assign", "64", "memory", "2"});
    table = keyboard_.DeviceArea("key_table");
    EXPECT_EQ((std::vector<uint8_t>(table.begin() + slot * 3, table.begin() + slot * 3 + 3)),
              (std::vector<uint8_t>{0xD0, 0xA2, 0x02}));

    struct Refusal {
        std::vector<std::string> args;
        const char* says;
    } refusals[] = {
        {{"assign", "18", "key", "A"}, "position 18 has no key"},
        {{"assign", "170", "key", "A"}, "POSITION must be a whole number from 0 to 169"},
        {{"assign", "64", "dpi", "up"}, "dpi is a function of the mouse only"},
        {{"assign", "64", "special", "warp"}, "special: say off, fn, smart or game"},
        {{"assign", "64", "macro", "0"}, "the macro library is empty"},
        {{"rate", "4"}, "the report-rate option must be a whole number from 0 to 3"},
        {{"6key", "maybe"}, "keyboard 6key: say on or off"},
    };
    const std::vector<uint8_t> kept = keyboard_.DeviceArea("key_table");
    for (const Refusal& r : refusals) {
        const ProgramRun run = keyboard_.Run(r.args);
        EXPECT_EQ(run.exitCode, 2) << r.says;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(keyboard_.DeviceArea("key_table"), kept);
}

TEST(KeyboardCommandMacros, SendGoesToAPresentKeyboard) {
    MouseProgram keyboard("--simulate=keyboard", "keyboard");
    ASSERT_EQ(keyboard.Run({"macro", "new"}).exitCode, 0);
    Json::Value v = keyboard.Json({"assign", "64", "macro", "0"});
    EXPECT_TRUE(v["sent"].asBool()) << v;
    EXPECT_EQ(v["macros"].asInt(), 0);
    const ProgramRun run = keyboard.Run({"macro", "send"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "macros 1, key table sent\n");
}

}  // namespace
