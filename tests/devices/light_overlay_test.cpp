// The per-LED overlays and the user-defined effects the editor writes: what
// is written reads back through the library's readers and plays.
#include <gtest/gtest.h>

#include <filesystem>

#include "devices/custom_runner.h"
#include "devices/light_apply.h"
#include "devices/light_library.h"
#include "devices/overlay_effects.h"
#include "profiles/basic_profile_data.h"
#include "profiles/custom_effect_library.h"
#include "profiles/json_file_util.h"
#include "tests/temp_dir.h"

namespace {

// Every LED starts at this colour, so any LED that still shows it afterwards was left alone by the
// overlays.
constexpr LedColour kLit{10, 20, 30, 255};

TEST(LightOverlay, WrittenReadBackAndDrawn) {
    TempDir dir;
    const std::string path = dir.Path() + "/Profile1.Json";
    std::vector<LightListItem> list;
    LightListItem off;
    off.mode = kOverlayOff;
    // Setting LED 3 on a 6-LED device grows the list to four places, 0 to 3, and returns true.
    ASSERT_TRUE(SetOverlayItems(list, {3}, off, 6));
    // The refused call must leave the list as it was: the size check below still finds four
    // places, not seven.
    EXPECT_FALSE(SetOverlayItems(list, {2, 6}, off, 6));  // LED 6 does not exist
    ASSERT_EQ(list.size(), 4u);
    // Places added only to reach LED 3 are filled with the "none" mode, so they do not change
    // their LEDs.
    EXPECT_EQ(list[1].mode, kOverlayNone);  // the places before it draw nothing

    CBasicProfiledata profile;
    profile.SetProfilePath(path);
    profile.SetLightList(list);
    ASSERT_EQ(profile.Save(), 0);
    CBasicProfiledata again;
    again.LoadProfile(path);
    const std::vector<LightListItem> read = again.GetLightList();
    // The list survives a save and a fresh load unchanged, compared item by item through the item
    // type's equality.
    EXPECT_EQ(read, list);

    LedFrame leds(6, kLit);
    OverlayState state;
    // The frame has six LEDs but the list only four places, so LEDs 4 and 5 have no overlay and
    // keep kLit; `state` carries over between the draws below.
    DrawOverlays(state, read, leds, false, 1000);
    // The "off" overlay writes an all-zero colour, alpha included, over the main effect.
    EXPECT_EQ(leds[3], (LedColour{0, 0, 0, 0}));  // kept dark
    EXPECT_EQ(leds[2], kLit);                     // the main effect's colour
    EXPECT_EQ(leds[5], kLit);

    // A static overlay replaces the LED's colour; "none" gives it back.
    LightListItem fixed;
    fixed.mode = kOverlayStatic;
    fixed.brightness = 4;
    fixed.red = 200;
    // LED 5 is past the four places the list had, so this call grows it to six.
    ASSERT_TRUE(SetOverlayItems(list, {3, 5}, fixed, 6));
    // DrawOverlays changes the frame in place, so it is reset first; otherwise LED 3 would still
    // be dark from the earlier draw.
    leds.assign(6, kLit);
    DrawOverlays(state, list, leds, false, 2000);
    EXPECT_EQ(leds[5].red, 200);
    EXPECT_EQ(leds[3].red, 200);
    LightListItem none;
    none.mode = kOverlayNone;
    ASSERT_TRUE(SetOverlayItems(list, {3}, none, 6));
    leds.assign(6, kLit);
    DrawOverlays(state, list, leds, false, 3000);
    EXPECT_EQ(leds[3], kLit);
}

TEST(CustomEffects, CreatedEditedAndPlayedByTheRunner) {
    TempDir dir;
    const std::string library = dir.Path() + "/ozmar_light.config";
    EffectStep red;
    red.mode = 1;  // static
    red.brightness = 4;
    red.red = 255;
    red.time = 500;
    EffectStep blue = red;
    blue.red = 0;
    blue.blue = 255;
    blue.time = 1000;
    std::string guid;
    // Creates entry 0 with one step and hands back its new id, which later names the steps file.
    ASSERT_EQ(CreateCustomEffect(library, 0, "Police", {red}, &guid), 0);
    EXPECT_FALSE(guid.empty());
    // A name of only spaces is refused with EINVAL and nothing is created.
    EXPECT_EQ(CreateCustomEffect(library, 0, "  ", {red}), EINVAL);
    // Replaces the entry's single step with the two-step red and blue sequence.
    ASSERT_EQ(WriteCustomEffectSteps(library, 0, 0, {red, blue}), 0);
    ASSERT_EQ(RenameCustomEffect(library, 0, 0, "Siren"), 0);
    // There is no entry 4, so the rename fails with ENOENT.
    EXPECT_EQ(RenameCustomEffect(library, 0, 4, "x"), ENOENT);

    // The library's own readers see the entry and its steps.
    LightLibraryLists lists;
    // The first argument is an empty document; the custom names come from the library file alone.
    LoadLightLibrary(Json::Value(), CJsonFileUtil::ReadJsonFile(library), 0, lists);
    EXPECT_EQ(lists.customNames, (std::vector<std::string>{"Siren"}));
    CBasicProfiledata profile;
    profile.SetProfilePath(dir.Path() + "/Profile1.Json");
    LightInfo light;
    light.selectItem = 0;  // the entry's place in the row
    profile.SetLightInfo(light);
    // The profile takes the steps of the entry picked by `selectItem` from the library loaded
    // here.
    profile.LoadLibrary(library);
    const std::vector<EffectStep> steps = profile.LoadCustomEffect();
    ASSERT_EQ(steps, (std::vector<EffectStep>{red, blue}));

    // Played: red for just over 500 ms, then blue.
    CustomRunnerState runner;
    LedFrame leds(4);
    uint64_t now = 10'000;
    // Forty passes 2 ms apart span 80 ms from the first call, well inside red's 500 ms.
    for (int pass = 0; pass < 40; ++pass, now += 2)
        RunCustomStep(runner, steps, 2, leds, now);
    EXPECT_EQ(leds[0].red, 255);
    EXPECT_EQ(leds[0].blue, 0);
    // Three hundred more passes end 678 ms after the first call, past red's 500 ms and inside
    // blue's 500 to 1500 ms.
    for (int pass = 0; pass < 300; ++pass, now += 2)
        RunCustomStep(runner, steps, 2, leds, now);
    EXPECT_EQ(leds[0].red, 0);
    EXPECT_EQ(leds[0].blue, 255);

    // The steps live in their own file named from the id; deleting the entry must remove that file
    // as well.
    const std::string file = CustomEffectFilePath(guid, library);
    EXPECT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(DeleteCustomEffect(library, 0, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(ReadCustomEffects(library, 0).empty());
}

TEST(CustomEffects, AnIdThatIsNoPlainFileNameIsNeverWritten) {
    TempDir dir;
    const std::string library = dir.Path() + "/ozmar_light.config";
    Json::Value doc;
    doc["LightInfo"][0][0]["LightName"] = "Bad";
    // The id climbs out of the library folder, so using it as a file name would write outside the
    // folder.
    doc["LightInfo"][0][0]["Guid"] = "../outside";
    ASSERT_EQ(CJsonFileUtil::WriteJsonFile(library, doc), 0);
    // Writing steps for that entry is refused with EINVAL before any file is made.
    EXPECT_EQ(WriteCustomEffectSteps(library, 0, 0, {EffectStep{}}), EINVAL);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/../outside.light"));
    // Deleting the entry still works and only changes the library document.
    ASSERT_EQ(DeleteCustomEffect(library, 0, 0), 0);  // the entry goes, no file is touched
    EXPECT_TRUE(ReadCustomEffects(library, 0).empty());
}

}  // namespace
