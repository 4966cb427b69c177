// The lighting library and the custom effect it selects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "profiles/basic_profile_data.h"
#include "tests/profiles/profile_test_support.h"

namespace {

// The first step's blue of 300 is expected back as 44 (300 - 256), so values are held to a byte.
// The second step sets only Time, and every other field defaults to 0.
const char kEffect[] = R"({"LEDEffectList": [
    {"LEDREGMode": 2, "LEDDirection": 1, "LEDBrightness": 4, "LEDSpeed": 3, "LEDMultiColor": 1,
     "red": 10, "green": 20, "blue": 300, "Time": 500, "Cyle": 2},
    {"Time": 1000} ]})";

class LightingLibrary : public testing::Test {
  protected:
    // The library's one row has five entries: a relative Guid, an absolute Guid, a Guid with no
    // file, an empty Guid, and no Guid. A Guid is a path without its .light ending.
    LightingLibrary() {
        if (mkdir(folder.File("mouse").c_str(), 0755) != 0)
            ADD_FAILURE() << "mkdir";
        WriteBytes(folder.File("mouse/effects-one.light"), kEffect);
        WriteBytes(folder.File("abs.light"), R"({"LEDEffectList": [ {"Time": 7} ]})");
        const std::string library = R"({"LightInfo": [ [
            {"LightName": "One", "Guid": "effects-one"},
            {"LightName": "Absolute", "Guid": ")" +
                                    folder.File("abs") + R"("},
            {"LightName": "No file", "Guid": "missing"},
            {"LightName": "Empty", "Guid": ""},
            {"LightName": "No Guid"} ] ]})";
        WriteBytes(LibraryPath(), library);
        profile.SetLibraryPath(LibraryPath());
    }
    std::string LibraryPath() const { return folder.File("mouse/ozmar_light.config"); }
    // The profile text carries only SelectItem, and GetLightInfo takes it from the loaded profile.
    void Select(int item) {
        profile.LoadProfileFromText(R"({"Device": [ {"LightInfo": {"SelectItem": )" +
                                    std::to_string(item) + "}} ]}");
        profile.GetLightInfo();
    }

    ScratchFolder folder;
    CBasicProfiledata profile;
};

TEST_F(LightingLibrary, RelativeGuidIsTakenInTheLibraryFolder) {
    Select(0);
    ASSERT_TRUE(profile.LoadLibrary(profile.GetLibraryPath()).isObject());
    const std::vector<EffectStep> steps = profile.LoadCustomEffect();
    ASSERT_EQ(steps.size(), 2u);
    // The expected steps match kEffect field for field, with blue at 44 and the second step zero
    // except for its time of 1000.
    EXPECT_EQ(steps[0], (EffectStep{2, 4, 3, 1, 1, 10, 20, 44, 500, 2}));
    EXPECT_EQ(steps[1], (EffectStep{0, 0, 0, 0, 0, 0, 0, 0, 1000, 0}));
    EXPECT_EQ(profile.GetCustomEffectSteps(), steps);
}

TEST_F(LightingLibrary, AbsoluteGuidStaysAbsolute) {
    Select(1);
    profile.LoadLibrary(profile.GetLibraryPath());
    const std::vector<EffectStep> steps = profile.LoadCustomEffect();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].time, 7);
}

TEST_F(LightingLibrary, NothingToPlayGivesAnEmptyList) {
    // Items 2 to 4 have no usable file or Guid, and 5 and 200 are past the row's end. Item 0 is
    // reloaded first each time so an empty result shows the earlier steps were cleared.
    for (int item : {2, 3, 4, 5, 200}) {
        Select(0);
        profile.LoadLibrary(profile.GetLibraryPath());
        ASSERT_FALSE(profile.LoadCustomEffect().empty());
        Select(item);
        EXPECT_TRUE(profile.LoadCustomEffect().empty()) << item;
        EXPECT_TRUE(profile.GetCustomEffectSteps().empty()) << item;
    }
    Select(0);
    // A profile that never loaded a library has nothing to play.
    CBasicProfiledata fresh;  // no library loaded
    EXPECT_TRUE(fresh.LoadCustomEffect().empty());
    // A failed library load replaces the loaded library, so the effect that played before becomes
    // empty.
    EXPECT_TRUE(profile.LoadLibrary(folder.File("mouse/missing.config")).isNull());
    EXPECT_TRUE(profile.LoadCustomEffect().empty());
}

// The mouse lists its custom effects from row 1 of the library; the effect a
// selection plays comes from that row too, not from another kind's row 0.
TEST_F(LightingLibrary, TheEffectComesFromTheKindsRow) {
    // The library is rewritten with two rows so each row's first entry points at a different
    // effect file.
    WriteBytes(folder.File("mouse/effects-two.light"), R"({"LEDEffectList": [ {"Time": 9} ]})");
    WriteBytes(LibraryPath(),
               R"({"LightInfo": [ [ {"LightName": "Keyboard's", "Guid": "effects-one"} ],
                                                 [ {"LightName": "Mouse's", "Guid": "effects-two"} ] ]})");
    Select(0);
    profile.LoadLibrary(profile.GetLibraryPath());
    EXPECT_EQ(profile.LoadCustomEffect().size(), 2u);  // row 0 unless told
    // After switching to row 1, the same selection resolves to effects-two.
    profile.SetLibraryRow(1);
    const std::vector<EffectStep> steps = profile.LoadCustomEffect();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].time, 9);
    profile.SetLibraryRow(2);  // a row the library does not have
    EXPECT_TRUE(profile.LoadCustomEffect().empty());
}

}  // namespace
