// r730ctl audio styles / audio style against the user's AudioFile.json,
// through the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/mouse_program.h"

namespace {

// Style k of a listing, without whether it is the selected one.
Json::Value StyleOf(const Json::Value& listing, int k) {
    // Works on a copy of the style at k with "selected" removed, so two listings compare equal on
    // a style's content even when a different style is selected.
    Json::Value style = listing["styles"][k];
    style.removeMember("selected");
    return style;
}

// Every call starts a new run of the program against the same home folder, so each check sees what
// earlier edits saved to AudioFile.json.
TEST(AudioCommand, StylesAreShownEditedAndSaved) {
    const MouseProgram audio{"--simulate=keyboard", "audio"};
    const Json::Value shipped = audio.Json({"styles"});
    ASSERT_EQ(shipped["styles"].size(), 4u) << shipped;
    const std::string file = audio.Home() + "/R730-VXT-1K Gaming Mouse/AudioFile.json";
    EXPECT_FALSE(ReadWholeFile(file).empty()) << "the user's file is made from the default";

    // One command changes both the name and the colour of style 3. Style 0 must stay equal to the
    // shipped one, apart from selection.
    Json::Value v = audio.Json({"style", "3", "name", "Party", "colour", "9", "0", "4"});
    EXPECT_EQ(v["style"].asInt(), 3);
    EXPECT_EQ(v["styles"][3]["name"].asString(), "Party");
    EXPECT_EQ(v["styles"][3]["red"].asInt(), 9);
    EXPECT_EQ(v["styles"][3]["green"].asInt(), 0);
    EXPECT_EQ(v["styles"][3]["blue"].asInt(), 4);
    EXPECT_EQ(StyleOf(v, 0), StyleOf(shipped, 0));
    // An empty name takes the row's default name.
    v = audio.Json({"style", "1", "name", ""});
    EXPECT_EQ(v["styles"][1]["name"].asString(), "第二组");
    // Editing style 1 also selects it; the later listing reports style 1 and marks its row with
    // "*" in text output.
    EXPECT_TRUE(v["styles"][1]["selected"].asBool());
    // Kept in the file: a new run reads it.
    v = audio.Json({"styles"});
    EXPECT_EQ(v["style"].asInt(), 1);
    EXPECT_EQ(v["styles"][3]["name"].asString(), "Party");
    const ProgramRun text = audio.Run({"styles"});
    EXPECT_NE(text.out.find("* 1  R "), std::string::npos) << text.out;

    // Each argument list must exit with code 2. They cover: no command, a missing or out-of-range
    // index (4 with four styles), a colour value of 10, a colour with two values, a name with no
    // value, an extra argument, and a zero monitor time.
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{},
                                               {"style"},
                                               {"style", "4"},
                                               {"style", "0", "colour", "10", "0", "0"},
                                               {"style", "0", "colour", "1", "2"},
                                               {"style", "0", "name"},
                                               {"styles", "x"},
                                               {"monitor", "--for", "0"}})
        EXPECT_EQ(audio.Run(wrong).exitCode, 2) << (wrong.empty() ? "" : wrong.back());
    v = audio.Json({"styles"});
    // Compares against the shipped listing again, so any refused command that had written to the
    // file would show here.
    EXPECT_EQ(StyleOf(v, 0), StyleOf(shipped, 0)) << "a refused edit changed the file";
}

}  // namespace
