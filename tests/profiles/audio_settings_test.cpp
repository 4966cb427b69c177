// The music lighting's settings file against the shipped default and files
// written by hand.
#include "profiles/audio_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "profiles/json_file_util.h"
#include "profiles/music_style_editor.h"
#include "tests/temp_dir.h"

namespace {

const std::string kShipped = std::string(R730_SOURCE_DATA_DIR) + "/DefaultData/AudioFile.json";

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(AudioSettings, FirstLoadCopiesTheShippedDefaultAndResetBringsItBack) {
    TempDir dir;
    const std::string user = dir.Path() + "/AudioFile.json";
    AudioSettings settings(kShipped, user);
    settings.LoadAudioSettings();
    const AudioStyleSet shipped = settings.Current();
    EXPECT_EQ(shipped.names[0], "第一组");
    EXPECT_EQ(shipped.names[3], "第四组");
    EXPECT_EQ(CJsonFileUtil::ReadJsonFile(user), CJsonFileUtil::ReadJsonFile(kShipped));

    // The user renames and recolours a style and saves; a new start reads it.
    AudioStyleSet mine = shipped;
    mine.style = 2;
    mine.names[1] = "Bass";
    mine.colours[4] = 3;
    settings.StoreAudioStyleSet(mine);
    ASSERT_EQ(settings.SaveAudioSettings(), 0);
    AudioSettings again(kShipped, user);
    again.LoadAudioSettings();
    EXPECT_EQ(again.Current(), mine);

    // A profile reset replaces the user's styles with the shipped ones.
    again.ResetAudioSettings();
    EXPECT_EQ(again.Current(), shipped);
    AudioSettings third(kShipped, user);
    third.LoadAudioSettings();
    EXPECT_EQ(third.Current(), shipped);
}

TEST(AudioSettings, MissingPartsGiveTheEmptySetAndSavingAddsThem) {
    TempDir dir;
    const std::string user = dir.Path() + "/AudioFile.json";
    // No default and no user file: the empty set, nothing written.
    AudioSettings none(dir.Path() + "/missing.json", user);
    none.LoadAudioSettings();
    EXPECT_EQ(none.Current(), AudioStyleSet{});

    // A "Device" without "AudioLightInfo" (other members and the file's
    // other top-level members are kept through a save).
    WriteText(user, R"({"Other": 5, "Device": {"Volume": 7}})");
    AudioSettings settings(kShipped, user);
    settings.LoadAudioSettings();
    EXPECT_EQ(settings.Current(), AudioStyleSet{});
    AudioStyleSet set;
    set.names = {"a", "b", "c", "d"};
    set.colours[0] = 9;
    settings.StoreAudioStyleSet(set);
    ASSERT_EQ(settings.SaveAudioSettings(), 0);
    const Json::Value file = CJsonFileUtil::ReadJsonFile(user);
    EXPECT_EQ(file["Other"].asInt(), 5);
    EXPECT_EQ(file["Device"]["Volume"].asInt(), 7);
    EXPECT_EQ(file["Device"]["AudioLightInfo"]["nStyleName4"].asString(), "d");
    EXPECT_EQ(file["Device"]["AudioLightInfo"]["nStyleR0"].asInt(), 9);
    EXPECT_EQ(file["Device"]["AudioLightInfo"].size(), 17u);  // every key of the set

    // Unreadable user file: replaced by the default.
    WriteText(user, "{ not json");
    AudioSettings broken(kShipped, user);
    broken.LoadAudioSettings();
    EXPECT_EQ(broken.Current().names[1], "第二组");
}

TEST(AudioSettings, ValuesOutOfRangeAreHeldToAByte) {
    TempDir dir;
    const std::string user = dir.Path() + "/AudioFile.json";
    WriteText(user, R"({"Device": {"AudioLightInfo": {"nAudioStyle": 7, "nStyleR0": 300,
                     "nStyleG0": -4, "nStyleB0": "x", "nStyleName1": 12}}})");
    AudioSettings settings(kShipped, user);
    settings.LoadAudioSettings();
    EXPECT_EQ(settings.Current().style, 7);  // kept: the window then shows no tab
    EXPECT_EQ(settings.Current().colours[0], 255);
    EXPECT_EQ(settings.Current().colours[1], 0);
    EXPECT_EQ(settings.Current().colours[2], 0);
    EXPECT_EQ(settings.Current().names[0], "");
}

TEST(AudioSettings, StyleColourSentWithGreenZeroAsOne) {
    AudioStyleSet set;
    set.colours = {9, 0, 0, 0, 5, 9, 0, 0, 0, 1, 2, 3};
    struct Case {
        uint8_t style;
        AudioStyleColour sent;
    };
    for (const Case& c : {Case{0, {9, 1, 0}}, Case{1, {0, 5, 9}}, Case{2, {0, 1, 0}},
                          Case{3, {1, 2, 3}}, Case{4, {9, 1, 0}}}) {
        set.style = c.style;
        EXPECT_EQ(StyleColourToSend(set), c.sent) << int(c.style);
    }
}

// The music window's model: each tab edits its own style; levels stay 0-9;
// an emptied name takes its row's default; a stored style outside 0-3 shows
// no tab and the sliders edit style 0 until a tab is picked.
TEST(MusicStyleEditor, TabsLevelsAndNames) {
    AudioStyleSet set;
    set.style = 9;
    set.colours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2};
    set.names = {"a", "b", "c", "d"};
    MusicStyleEditor editor(set, {"N1", "N2", "N3", "N4"});
    EXPECT_EQ(editor.Tab(), -1);
    EXPECT_EQ(editor.Level(AudioChannel::Green), 2);
    EXPECT_FALSE(editor.SelectTab(4));
    ASSERT_TRUE(editor.SelectTab(3));
    EXPECT_EQ(editor.Set().style, 3);
    EXPECT_EQ(editor.Level(AudioChannel::Red), 0);
    EXPECT_EQ(editor.Level(AudioChannel::Blue), 2);
    EXPECT_EQ(editor.SetLevel(AudioChannel::Red, 12), 9);
    EXPECT_EQ(editor.SetLevel(AudioChannel::Green, -1), 0);
    EXPECT_EQ(editor.Set().colours[9], 9);
    EXPECT_EQ(editor.Set().colours[0], 1);  // the other styles keep theirs
    EXPECT_EQ(editor.LeaveName(1, ""), "N2");
    EXPECT_EQ(editor.LeaveName(2, "mine"), "mine");
    EXPECT_EQ(editor.LeaveName(4, "x"), "");
    EXPECT_EQ(editor.Set().names, (std::array<std::string, 4>{"a", "N2", "mine", "d"}));
    EXPECT_EQ(MusicStyleEditor::ShippedDefaultNames()[1], "第二组");
}

}  // namespace
