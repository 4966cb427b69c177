// r730ctl mouse gun: the pattern files of the four guns, and the block the
// simulated mouse holds after `send`.
#include <gtest/gtest.h>

#include "sim/sim_blocks.h"
#include "tests/cli/mouse_program.h"

namespace {

class GunCommand : public testing::Test {
  protected:
    // Builds the path of a gun's pattern file from the program's data home, the profile folder and
    // the gun number, so gun 2 gives <home><folder>/ShootData_2.Shoot; the tests read this file
    // directly to see what set, export, import and reset left there.
    std::string Pattern(int gun) const {
        return mouse_.Home() + kProfileFolder + "/ShootData_" + std::to_string(gun) + ".Shoot";
    }
    MouseProgram mouse_;
    TempFolder files_;
};

// Gun 3's shipped pattern has 30 shots over 180 events, so each shot spans 6 events; shot 1
// therefore starts at event 6, and its set shows up in events 8 and 9 of the file.
TEST_F(GunCommand, ShowsAndSetsShotsOfTheShippedPatterns) {
    const Json::Value shown = mouse_.Json({"gun", "3", "show"});
    ASSERT_EQ(shown["shots"].size(), 30u);
    EXPECT_EQ(shown["gun"].asInt(), 3);
    EXPECT_EQ(shown["events"].asInt(), 180);
    EXPECT_EQ(shown["shots"][29]["shot"].asInt(), 29);
    EXPECT_EQ(shown["shots"][0]["y_direction"].asString(), "down");  // the pull against recoil

    // The set words come in the order SHOT X X-DIRECTION Y Y-DIRECTION DELAY, and the text output
    // echoes them back as "x 3 left, y 7 down, delay 90 ms".
    ProgramRun run = mouse_.Run({"gun", "3", "set", "1", "3", "left", "7", "down", "90"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("gun 3 shot 1: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-> x 3 left, y 7 down, delay 90 ms"), std::string::npos) << run.out;
    const Json::Value shot = mouse_.Json({"gun", "3", "show"})["shots"][1];
    EXPECT_EQ(shot["x"].asInt(), 3);
    EXPECT_EQ(shot["x_direction"].asString(), "left");
    EXPECT_EQ(shot["y"].asInt(), 7);
    EXPECT_EQ(shot["delay"].asInt(), 90);
    // The file keeps the Y direction in event 8's Action and the delay in event 9's Delay, both
    // inside shot 1's six events.
    const Json::Value file = ParseJson(ReadWholeFile(Pattern(3)));
    EXPECT_EQ(file["Events"][8]["Action"].asString(), "down");
    EXPECT_EQ(file["Events"][9]["Delay"].asInt(), 90);
}

// Every case below is a usage error (exit 2) whose message names the bad word; afterwards gun 0's
// file must still match byte for byte the copy read before the loop.
TEST_F(GunCommand, WrongWordsAndValuesOutOfRangeChangeNothing) {
    ASSERT_EQ(mouse_.Run({"gun", "0", "show"}).exitCode, 0);  // the files are there
    const std::string before = ReadWholeFile(Pattern(0));
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"gun", "4", "show"}, "G must be 0 to 3, not '4'"},
        {{"gun", "0", "set", "30", "1", "left", "1", "up", "1"}, "SHOT must be 0 to 29, not '30'"},
        {{"gun", "0", "set", "0", "256", "left", "1", "up", "1"}, "X must be 0 to 255, not '256'"},
        {{"gun", "0", "set", "0", "1", "up", "1", "up", "1"},
         "the horizontal direction must be left or right, not 'up'"},
        {{"gun", "0", "set", "0", "1", "left", "-1", "up", "1"}, "Y must be 0 to 255, not '-1'"},
        {{"gun", "0", "set", "0", "1", "left", "1", "down", "65536"},
         "DELAY must be 0 to 65535, not '65536'"},
        {{"gun", "0", "set", "0", "1", "left", "1", "down"}, "usage: mouse gun G set SHOT"},
        {{"gun", "0", "fire"}, "unknown subcommand 'fire'"},
        {{"gun", "0"}, "usage: mouse gun G show"},
        {{"gun", "send", "now"}, "usage: mouse gun send"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        const ProgramRun run = mouse_.Run(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadWholeFile(Pattern(0)), before);
}

// The exported copy must match the pattern file byte for byte, so importing it into gun 2 must
// make gun 2's file identical to it, and reset must put back the text gun 2 had before.
TEST_F(GunCommand, ImportRefusesAFileThatIsNoPattern) {
    const std::string exported = files_.File("gun1.shoot");
    ASSERT_EQ(mouse_.Run({"gun", "1", "set", "0", "9", "right", "9", "up", "9"}).exitCode, 0);
    ASSERT_EQ(mouse_.Run({"gun", "1", "export", exported}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(exported), ReadWholeFile(Pattern(1)));

    const std::string before = ReadWholeFile(Pattern(2));
    const std::string broken = files_.File("broken.shoot");
    // A single event with no Delay is not a usable pattern: the import exits 1 and gun 2's file
    // stays as it was.
    WriteWholeFile(broken, "{\"Events\": [{\"Type\": 1, \"Button\": 1, \"Action\": \"down\"}]}");
    ProgramRun run = mouse_.Run({"gun", "2", "import", broken});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("nothing imported"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(Pattern(2)), before);

    run = mouse_.Run({"gun", "2", "import", exported});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(Pattern(2)), ReadWholeFile(exported));
    ASSERT_EQ(mouse_.Run({"gun", "2", "reset"}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(Pattern(2)), before);
}

// Send encodes all four guns at once, including gun 0's changed shot 29, and the simulated mouse's
// shoot_data area is then decoded and compared event by event with the files.
TEST_F(GunCommand, SendPutsThePatternsOfTheFilesIntoTheMouse) {
    ASSERT_EQ(mouse_.Run({"gun", "0", "set", "29", "12", "left", "34", "up", "567"}).exitCode, 0);
    const Json::Value sent = mouse_.Json({"gun", "send"});
    EXPECT_EQ(sent["r"].asInt(), 1);
    EXPECT_EQ(sent["bytes"].asInt(), 2920);

    const std::vector<uint8_t> area = mouse_.DeviceArea("shoot_data");
    const SimDecodedBlock block = DecodeEventBlock(area.data(), area.size(), 4);
    ASSERT_TRUE(block.valid) << block.error;
    for (int gun = 0; gun < 4; ++gun) {
        const Json::Value events = ParseJson(ReadWholeFile(Pattern(gun)))["Events"];
        const std::vector<SimEvent>& record = block.records[static_cast<size_t>(gun)];
        ASSERT_EQ(record.size(), events.size());
        for (Json::ArrayIndex e = 0; e < events.size(); ++e) {
            const Json::Value& ev = events[e];
            // The device code is the file's Type with 0x80 added for a "down" Action, so Type 5
            // down gives 0x85; Delay and Button are carried over unchanged.
            const int code = ev["Type"].asInt() | (ev["Action"].asString() == "down" ? 0x80 : 0);
            EXPECT_EQ(record[e], (SimEvent{static_cast<uint16_t>(ev["Delay"].asInt()),
                                           static_cast<uint8_t>(code),
                                           static_cast<uint8_t>(ev["Button"].asInt())}))
                << gun << " " << e;
        }
    }
    // Event 177 is 29 × 6 + 3, the same place in shot 29 that event 9 holds in shot 1: its delay
    // 567 and button 34 are the DELAY and Y given to set, and 0x85 is type 5 with the down flag.
    EXPECT_EQ(block.records[0][177], (SimEvent{567, 0x85, 34}));

    // A second program with only a mousepad simulated has nothing to send to, so send fails with
    // exit 1.
    MouseProgram noMouse("--simulate=mousepad");
    const ProgramRun run = noMouse.Run({"gun", "send"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no mouse found"), std::string::npos) << run.err;
}

}  // namespace
