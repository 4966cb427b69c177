// The user's own lighting effects: names the library refuses, the step
// editor, how the effect list numbers them, and a created effect played by
// the simulated mouse.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "devices/custom_effect_apply.h"
#include "devices/custom_effect_editor.h"
#include "devices/light_apply.h"
#include "devices/light_editor.h"
#include "link/result_codes.h"
#include "profiles/custom_effect_library.h"
#include "profiles/json_file_util.h"
#include "sim/sim_device.h"
#include "tests/devices/test_mouse.h"
#include "tests/temp_dir.h"

namespace {

TEST(CustomEffectNames, RefusedAsTheLibraryChecksThem) {
    TempDir dir;
    const std::string library = dir.Path() + "/ozmar_light.config";
    ASSERT_EQ(CreateCustomEffect(library, 1, "Police", {DefaultCustomStep()}), 0);
    ASSERT_EQ(CreateCustomEffect(library, 1, "Rainbow", {DefaultCustomStep()}), 0);
    const struct {
        std::string name;
        int result;
    } cases[] = {
        {"", EINVAL},
        {" \t", EINVAL},
        {"tab\there", EINVAL},
        {"line\nbreak", EINVAL},
        {std::string(65, 'x'), EINVAL},
        {"\xff\xfe", EINVAL},  // not UTF-8
        {"caf\xc3", EINVAL},   // cut inside a character
        {"Police", EEXIST},
        {std::string(64, 'x'), 0},
        {"警灯 2", 0},
    };
    for (const auto& c : cases) {
        const auto before = ReadCustomEffects(library, 1);
        EXPECT_EQ(RenameCustomEffect(library, 1, 1, c.name), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(CreateCustomEffect(library, 1, c.name, {}), c.result) << c.name;
            EXPECT_EQ(ReadCustomEffects(library, 1).size(), before.size());
            EXPECT_EQ(ReadCustomEffects(library, 1)[1].name, before[1].name);
        } else {
            EXPECT_EQ(ReadCustomEffects(library, 1)[1].name, c.name);
        }
    }
    EXPECT_EQ(RenameCustomEffect(library, 1, 0, "Police"), 0);  // its own name again
    // Another row is another list.
    EXPECT_EQ(CreateCustomEffect(library, 0, "Police", {}), 0);
}

TEST(CustomEffectEditor, StepsAreEditedOnACopyUntilSaved) {
    EffectStep red = DefaultCustomStep();
    red.red = 255;
    red.green = red.blue = 0;
    CustomEffectEditor e;
    EXPECT_FALSE(e.AddStep());  // nothing is edited
    e.Begin(2, {red});
    EXPECT_EQ(e.Effect(), 2);
    EXPECT_FALSE(e.RemoveStep());  // the last step stays
    ASSERT_TRUE(e.AddStep());      // a copy after it, selected
    EXPECT_EQ(e.SelectedStep(), 1);
    EXPECT_TRUE(e.SetColour(0xFF00FF00));
    EXPECT_TRUE(e.SetTime(250));
    EXPECT_FALSE(e.SetTime(50));
    EXPECT_FALSE(e.SetMode(3));  // the runner draws nothing for it
    EXPECT_TRUE(e.SetMode(2));
    EXPECT_FALSE(e.SetBrightness(5));
    EXPECT_FALSE(e.SetDirection(2));
    ASSERT_TRUE(e.SetMultiColour(true));
    EXPECT_TRUE(e.SetColour(0xFF0000FF));  // a colour makes it single-colour again
    EXPECT_EQ(e.Steps()[1].multiColor, 0);
    EXPECT_EQ(e.Steps()[1].blue, 255);
    EXPECT_FALSE(e.MoveDown());
    ASSERT_TRUE(e.MoveUp());
    EXPECT_EQ(e.SelectedStep(), 0);
    EXPECT_EQ(e.Steps()[0].time, 250);
    EXPECT_EQ(e.Steps()[1], red);
    EXPECT_TRUE(e.Changed());
    e.Cancel();
    EXPECT_EQ(e.Steps(), std::vector<EffectStep>{red});
    EXPECT_FALSE(e.Changed());
    ASSERT_TRUE(e.AddStep());
    ASSERT_TRUE(e.RemoveStep());
    EXPECT_EQ(e.SelectedStep(), 0);
    ASSERT_TRUE(e.SetSpeed(4));
    e.Saved();
    EXPECT_FALSE(e.Changed());
    EXPECT_EQ(e.Steps()[0].speed, 4);
}

// The mouse's list: 11 built-in effects, entry 9 a hidden "Custom"; the
// runner plays 9 and 11 and above.
LightEditor MouseList(std::vector<std::string> custom) {
    std::vector<bool> visible(11, true);
    visible[9] = false;
    std::vector<bool> plays(256, false);
    plays[9] = true;
    for (size_t n = 11; n < plays.size(); ++n)
        plays[n] = true;
    LightEditor e;
    e.SetEffectList(std::vector<std::string>(11, "x"), visible);
    e.SetCustomEffects(std::move(custom), plays);
    return e;
}

TEST(EffectListRows, TheUsersEffectsFollowASeparator) {
    std::vector<std::string> names(13, "mine");
    LightEditor e = MouseList(names);
    EXPECT_EQ(e.SeparatorRow(), 11);
    EXPECT_EQ(e.RowCount(), 11 + 1 + 13);
    EXPECT_FALSE(e.SelectRow(11));
    EXPECT_FALSE(e.SelectRow(25));
    const struct {
        int row;
        int selectItem;  // what the profile keeps
        int customItem;
    } cases[] = {
        {12, 9, 0},                // a place the runner does not play: through the hidden entry
        {14, 9, 2},   {21, 9, 9},  // its own place is played: "SelectItem" alone names it
        {23, 11, 11}, {3, 3, -1},  // a built-in effect drops the user's choice
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(e.SelectRow(c.row)) << c.row;
        EXPECT_EQ(e.Light().selectItem, c.selectItem) << c.row;
        EXPECT_EQ(e.CustomItem(), c.customItem) << c.row;
        EXPECT_EQ(e.SelectedRow(), c.row);
    }
    // A stored profile without "CustomItem" keeps its meaning: "SelectItem"
    // 12 is the user's effect at place 12; 3 is built-in; 9 is place 9.
    for (const auto& [selectItem, row] : {std::pair{12, 24}, {3, 3}, {9, 21}}) {
        LightInfo light;
        light.selectItem = static_cast<uint8_t>(selectItem);
        e.Show(light);
        e.ShowCustomItem(-1);
        EXPECT_EQ(e.SelectedRow(), row) << selectItem;
    }
    // Places the row does not have: the built-in entry or nothing.
    LightEditor few = MouseList({"one"});
    LightInfo light;
    light.selectItem = 9;
    few.Show(light);
    EXPECT_EQ(few.SelectedRow(), 9);
    light.selectItem = 40;
    few.Show(light);
    EXPECT_EQ(few.SelectedRow(), -1);
}

// A mouse object on the simulated mouse with its files in a fresh folder.
class CustomEffectOnMouse : public testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
        SetUpTestMouse(mouse_);
        DeviceLink& link = mouse_.CommandLink();
        {
            std::lock_guard io(link.IoLock());
            ASSERT_TRUE(sim_.PlugCable());
            ASSERT_TRUE(
                link.WiredInterface().Open(sim_.Cable().CommandPath(), true, true, true, false));
            link.SetOpened(true);
            link.SetConnection(kConnectionCable);
        }
        ASSERT_EQ(mouse_.ReadMouse(), kResultOk);
        mouse_.StopLightingThread();
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }
    Json::Value ProfileLight() {
        return CJsonFileUtil::ReadJsonFile(
            mouse_.Profile().GetProfilePath())["Device"][0]["LightInfo"];
    }
    // The colour the first LED is sent as once a static step has drawn
    // (at speed 2 every 18 passes).
    Rgb Shown(uint64_t nowMs) {
        mouse_.RunLightingPasses(20, nowMs);
        return mouse_.DeviceColours().at(0);
    }

    TempDir dir_{"r730-custom"};
    SimulatedDevice sim_{SimKind::Mouse, SimOptions{}};
    CZentrelMouseDevice mouse_;
};

TEST_F(CustomEffectOnMouse, ACreatedEffectIsPlayedAndFallsBackWhenDeleted) {
    const CustomEffectChange first = CreateDeviceCustomEffect(mouse_, "Green");
    ASSERT_EQ(first.result, 0);
    EXPECT_EQ(CreateDeviceCustomEffect(mouse_, "Green").result, EEXIST);
    const CustomEffectChange second = CreateDeviceCustomEffect(mouse_, "Blue");
    ASSERT_EQ(second.index, 1);
    EXPECT_EQ(mouse_.Library().customNames, (std::vector<std::string>{"Green", "Blue"}));
    // A new effect has one step, read back through the profile's reader.
    EXPECT_EQ(ReadDeviceCustomEffect(mouse_, 1), std::vector<EffectStep>{DefaultCustomStep()});

    EffectStep green = DefaultCustomStep();
    green.red = green.blue = 0;
    green.green = 200;
    EffectStep blue = green;
    blue.green = 0;
    blue.blue = 200;
    ASSERT_EQ(SaveDeviceCustomEffect(mouse_, 0, {green}).result, 0);
    ASSERT_EQ(SaveDeviceCustomEffect(mouse_, 1, {blue}).result, 0);

    const CustomEffectChange played = PlayDeviceCustomEffect(mouse_, 1);
    ASSERT_EQ(played.result, 0);
    EXPECT_TRUE(played.commit.ok()) << played.commit.saved << " " << played.commit.sent;
    EXPECT_EQ(ProfileLight()["SelectItem"].asInt(), 9);
    EXPECT_EQ(ProfileLight()["CustomItem"].asInt(), 1);
    EXPECT_EQ(PlayedCustomEffect(mouse_), 1);
    EXPECT_EQ(Shown(10'000), (Rgb{0, 0, 199}));  // 200 x 255 / 256

    // Saved steps of the effect being played are played at once.
    ASSERT_EQ(SaveDeviceCustomEffect(mouse_, 1, {green}).result, 0);
    EXPECT_EQ(Shown(10'100), (Rgb{0, 199, 0}));

    // Deleting an earlier effect keeps the played one playing.
    ASSERT_EQ(SaveDeviceCustomEffect(mouse_, 1, {blue}).result, 0);
    const CustomEffectChange moved = DeleteDeviceCustomEffect(mouse_, 0);
    ASSERT_EQ(moved.result, 0);
    EXPECT_TRUE(moved.applied);
    EXPECT_EQ(ProfileLight()["CustomItem"].asInt(), 0);
    EXPECT_EQ(Shown(10'200), (Rgb{0, 0, 199}));
    EXPECT_FALSE(std::filesystem::exists(
        CustomEffectFilePath(first.guid, mouse_.Profile().GetLibraryPath())));

    // Deleting the played one falls back to the first built-in effect shown.
    ASSERT_EQ(DeleteDeviceCustomEffect(mouse_, 0).result, 0);
    EXPECT_EQ(ProfileLight()["SelectItem"].asInt(), 0);
    EXPECT_FALSE(ProfileLight().isMember("CustomItem"));
    EXPECT_EQ(sim_.Firmware().Memory().settings[1], 0);
    EXPECT_EQ(PlayedCustomEffect(mouse_), -1);
    EXPECT_EQ(DeleteDeviceCustomEffect(mouse_, 0).result, ENOENT);
}

}  // namespace
