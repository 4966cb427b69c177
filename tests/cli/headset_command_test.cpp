// r730ctl headset against the simulated headset and its simulated chip,
// through the program.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/mouse_program.h"

namespace {

// Each edit is checked in the command's JSON output, and eq and voice are also checked in the
// profile's SystemSetStages.
TEST(HeadsetCommand, SoundEditsReachTheProfile) {
    const MouseProgram headset{"--simulate=headset", "headset"};
    Json::Value v = headset.Json({"show"});
    EXPECT_EQ(v["mic_level"].asInt(), 50);  // what the chip holds, read at start
    EXPECT_EQ(v["unavailable"]["mic"].asString(), "");

    v = headset.Json({"eq", "4"});
    EXPECT_EQ(v["eq_type"].asInt(), 4);
    EXPECT_EQ(v["bands"][5].asInt(), -7);
    EXPECT_EQ(headset.Profile()["SystemSetStages"]["EqType"].asInt(), 4) << headset.Profile();

    // Bands are numbered from 1, so band 3 is bands[2]; a band edit switches eq_type to 13, even
    // though "eq 13" itself is refused below.
    v = headset.Json({"band", "3", "6"});
    EXPECT_EQ(v["eq_type"].asInt(), 13);
    EXPECT_EQ(v["bands"][2].asInt(), 6);

    v = headset.Json({"mic", "30"});
    EXPECT_EQ(v["mic_level"].asInt(), 30);
    EXPECT_EQ(v["mic_db"].asString(), "0.60");
    v = headset.Json({"voice", "on"});
    EXPECT_TRUE(v["voice_on"].asBool());
    v = headset.Json({"voice", "3"});
    EXPECT_EQ(v["voice"].asInt(), 3);
    EXPECT_EQ(headset.Profile()["SystemSetStages"]["MagicType"].asInt(), 3);

    const ProgramRun text = headset.Run({"monitor", "on"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("monitoring:          on"), std::string::npos) << text.out;

    // Every wrong input exits 2, including a run with no words at all.
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{},
                                               {"eq", "13"},
                                               {"band", "11", "0"},
                                               {"band", "2", "21"},
                                               {"mic", "loud"},
                                               {"voice", "5"},
                                               {"eq-user", "2"},
                                               {"blink"}})
        EXPECT_EQ(headset.Run(wrong).exitCode, 2) << (wrong.empty() ? "" : wrong[0]);
}

}  // namespace
