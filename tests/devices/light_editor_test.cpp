// The lighting panel's model: the sub-panels each effect shows, the colour
// fields, the common effects of synchronised lighting, and its edits reaching
// the profile and the simulated mouse's and keyboard's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "devices/light_apply.h"
#include "devices/light_editor.h"
#include "devices/light_layout.h"
#include "link/result_codes.h"
#include "profiles/json_file_util.h"
#include "sim/sim_device.h"
#include "tests/devices/test_keyboard.h"
#include "tests/devices/test_mouse.h"

namespace {

// A row: the seven columns (effect panel, multi-colour, colour, palette,
// brightness, speed, direction) as E/D, then flags: S same mode shown, h speed
// hidden, c colour layout disabled, u custom group shown, z ZZCC shown, a audio
// mode shown with the audio colour page.
struct LayoutCase {
    // Keyboard effect numbers left out of the keyboard table below (8, 9 and 14) are not checked
    // at all.
    int effect;
    const char* expected;
    // The default empty string means the layout must give no left label for that effect, as the
    // mouse, pad and headset tables expect.
    const char* leftLabel = "";
};

// Builds one compact code per layout: seven E/D letters in a fixed panel order, then a space and
// flag letters only when at least one flag is set. For example, a keyboard layout with only the
// effect, brightness and speed panels enabled, the same-mode option shown and the colour layout
// disabled reads "EDDDEED Sc".
std::string Describe(const LightLayout& l) {
    std::string s;
    for (const PanelState* p :
         {&l.effect, &l.multiColour, &l.colour, &l.palette, &l.brightness, &l.speed, &l.direction})
        s += p->enabled ? 'E' : 'D';
    std::string flags;
    if (l.sameMode)
        flags += 'S';
    if (!l.speed.shown)
        flags += 'h';
    if (!l.colourLayoutEnabled)
        flags += 'c';
    if (l.customShown)
        flags += 'u';
    if (l.zzccShown)
        flags += 'z';
    // An 'a' needs both the audio mode shown and colour tab page 1; either one without the other
    // gives '?', which matches no expected string in the tables, so a mismatched pair fails the
    // comparison.
    if (l.audioModeShown && l.colourTabPage == 1)
        flags += 'a';
    else if (l.audioModeShown || l.colourTabPage != 0)
        flags += '?';  // the audio mode and its colour page go together
    return flags.empty() ? s : s + " " + flags;
}

void CheckTable(int panelType, const std::vector<LayoutCase>& cases) {
    for (const LayoutCase& c : cases) {
        // The last argument grants the main window's permission; only with it can sameMode be
        // true, which the second call below checks with false.
        const LightLayout l = LightLayoutFor(panelType, c.effect, true);
        EXPECT_EQ(Describe(l), c.expected) << "panel " << panelType << " effect " << c.effect;
        EXPECT_EQ(l.leftLabelId, c.leftLabel) << "panel " << panelType << " effect " << c.effect;
        // Without the main window's permission the same-mode option stays hidden.
        EXPECT_FALSE(LightLayoutFor(panelType, c.effect, false).sameMode);
    }
}

// Effect 255 lies past the mouse's effects and is expected to get the same effect-panel-only
// layout as 9 and 11.
TEST(LightLayout, Mouse) {
    CheckTable(kLightPanelMouse, {
                                     {0, "EDEEEDD S"},
                                     {1, "EEEEEED S"},
                                     {2, "EEEEEEE"},
                                     {3, "EDDDEED S"},
                                     {4, "EEEEEEE"},
                                     {5, "EDDDEED"},
                                     {6, "EEEEEED S"},
                                     {7, "EEEEEED S"},
                                     {8, "EDDDEED"},
                                     {9, "EDDDDDD"},
                                     {10, "EDDDDDD S"},
                                     {11, "EDDDDDD"},
                                     {255, "EDDDDDD"},
                                 });
}

// One table serves all three panel types, so the pad and both headset panels must agree on every
// effect from 0 to 9.
TEST(LightLayout, PadAndHeadset) {
    const std::vector<LayoutCase> cases = {
        {0, "EEEEEEE"}, {1, "EDDDEED S"}, {2, "EEEEEED S"}, {3, "EDEEEDD S"}, {4, "EEEEEED S"},
        {5, "EDDDDDD"}, {6, "EDDDDDD"},   {7, "EDDDDDD"},   {8, "EDDDDDD S"}, {9, "EDDDDDD"},
    };
    for (int type : {kLightPanelPad, kLightPanelHeadset, kLightPanelHeadsetUsb})
        CheckTable(type, cases);
}

TEST(LightLayout, Keyboard) {
    const char* rl = "light_set_right_to_left_text";
    CheckTable(kLightPanelKeyboard, {
                                        {0, "EDDDDDD", rl},
                                        {1, "EEEEEEE", rl},
                                        {2, "EEEEEEE", rl},
                                        {3, "EEEEEEE", "light_set_clockwise_text"},
                                        {4, "EDDDEED Sc", rl},
                                        {5, "EEEEEED S", rl},
                                        {6, "EEEEEDD S", rl},
                                        {7, "EEEEEED", rl},
                                        {10, "EEEEEED", rl},
                                        {11, "EDDDEED c", rl},
                                        {12, "EDDDEEE", "light_set_down_to_up_text"},
                                        {13, "EEEEEED", rl},
                                        {15, "EEEEEED", rl},
                                        {16, "EEEEEDD", rl},
                                        {17, "EDDDEED hcz", rl},
                                        {18, "EDDDEDE c", "light_set_outside_to_inside_text"},
                                        {19, "EDDDDDD", rl},
                                        {20, "EDEEEDD hu", rl},
                                        {21, "EEEEEEE", "light_set_up_to_down_text"},
                                        {22, "EEEEEED", rl},
                                        {23, "EEEEEED S", rl},
                                        {24, "EEEEEEE", "light_set_clockwise_text"},
                                        {25, "EEEEEED", rl},
                                        {26, "EDDDEED c", rl},
                                        {27, "EDDDEED", rl},
                                        {28, "EDDDDDD S", rl},
                                        {29, "EEEEEDE ha", rl},
                                        {30, "EDDDEDD c", rl},
                                        {31, "EDDDDDD", rl},
                                    });
    // Effect 24 pairs "clockwise" on the left with "anticlockwise" on the right, and effect 1
    // pairs right-to-left with left-to-right.
    EXPECT_EQ(LightLayoutFor(kLightPanelKeyboard, 24, true).rightLabelId,
              "light_set_anticlockwise_text");
    EXPECT_EQ(LightLayoutFor(kLightPanelKeyboard, 1, true).rightLabelId,
              "light_set_left_to_right_text");
    EXPECT_TRUE(LightLayoutFor(kLightPanelMouse, 1, true).leftLabelId.empty());
}

// Typed text is trimmed, read as a number and clamped to 0 to 255; text that is empty, not numeric
// or negative becomes 0, too many digits saturate to 255, and the shown text is the clamped value
// without leading zeros.
TEST(LightEditor, ColourFieldsAndRanges) {
    struct Case {
        const char* typed;
        int value;
        const char* shown;
    } cases[] = {{"300", 255, "255"}, {"", 0, "0"},       {" 12 ", 12, "12"},
                 {"abc", 0, "0"},     {"007", 7, "7"},    {"99999999999", 255, "255"},
                 {"-5", 0, "0"},      {"255", 255, "255"}};
    for (const Case& c : cases) {
        const ColourField f = ReadColourField(c.typed);
        EXPECT_EQ(f.value, c.value) << c.typed;
        EXPECT_EQ(f.shown, c.shown) << c.typed;
    }

    LightEditor e;
    e.SetPanelType(kLightPanelMouse);
    e.SetEffectList({"Static", "Breathing", "Wave"}, {true, true, true});
    LightInfo light;
    light.multiColor = 1;
    light.red = 9;
    e.Show(light);
    // Committing one channel changes only that channel, so red keeps the 9 passed to Show.
    EXPECT_EQ(e.CommitColourText(ColourChannel::Green, "300").shown, "255");
    EXPECT_EQ(e.Light().green, 255);
    EXPECT_EQ(e.Light().red, 9);
    EXPECT_EQ(e.Light().multiColor, 0);  // a typed colour is a single colour
    // Picking a colour after switching multi-colour on still leaves multiColor at 0, as does
    // typing a colour.
    e.SetMultiColour(true);
    e.PickColour(0xFF102030);
    EXPECT_EQ(e.Argb(), 0xFF102030u);
    EXPECT_EQ(e.Light().multiColor, 0);
    // Each rejected call returns false; the accepted SelectEffect(2) then sets selectItem to the
    // list index.
    EXPECT_FALSE(e.SelectEffect(3));  // past the list
    EXPECT_FALSE(e.SetBrightness(5));
    EXPECT_FALSE(e.SetSpeed(-1));
    EXPECT_TRUE(e.SelectEffect(2));
    e.SetDirectionLeft(true);
    EXPECT_EQ(e.Light().fx, 1);
    EXPECT_EQ(e.Light().selectItem, 2);
}

TEST(LightEditor, CommonEffectsOfSynchronisedLighting) {
    // Mouse effect 6 and pad effect 1 map to common effects that turn into keyboard effects 23 and
    // 4; the mouse maps its own common effect back to 6, while the pad gets no effect back.
    const auto flash = CommonEffectOf(kLightPanelMouse, 6);
    ASSERT_TRUE(flash);
    EXPECT_EQ(EffectForCommon(kLightPanelKeyboard, *flash), 23);
    EXPECT_EQ(EffectForCommon(kLightPanelMouse, *flash), 6);
    EXPECT_FALSE(CommonEffectOf(kLightPanelMouse, 2));  // a wave has no common effect
    const auto padSpectrum = CommonEffectOf(kLightPanelPad, 1);
    ASSERT_TRUE(padSpectrum);
    EXPECT_EQ(EffectForCommon(kLightPanelKeyboard, *padSpectrum), 4);
    EXPECT_FALSE(EffectForCommon(kLightPanelPad, *padSpectrum));  // pads are only sources
}

// A device on its simulated cable, with its files in a fresh folder.
template <class Device>
class DeviceOnSim : public testing::Test {
  protected:
    // mkdtemp replaces the X characters in the buffer, creating a new folder for each test.
    // XDG_DATA_HOME is pointed at it, and TearDown removes the whole folder.
    void SetUp() override {
        char folder[] = "/tmp/r730-light-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        setenv("XDG_DATA_HOME", folder, 1);
    }
    void TearDown() override {
        // The device goes first, so its link is released before the simulator whose cable path it
        // opened.
        device_.reset();
        sim_.reset();
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(folder_);
    }
    // Builds a fresh simulator and device, then lets setUp configure the device before any link
    // work. The cable is then plugged and the wired interface opened while the link's I/O lock is
    // held, and the link is marked opened on a cable connection, so the device talks to the
    // simulator from the first command.
    template <class SetUpFn>
    void Plug(SimKind kind, SetUpFn setUp) {
        sim_ = std::make_unique<SimulatedDevice>(kind, SimOptions{});
        device_ = std::make_unique<Device>();
        setUp(*device_);
        DeviceLink& link = device_->CommandLink();
        std::lock_guard io(link.IoLock());
        ASSERT_TRUE(sim_->PlugCable());
        ASSERT_TRUE(
            link.WiredInterface().Open(sim_->Cable().CommandPath(), true, true, true, false));
        link.SetOpened(true);
        link.SetConnection(kConnectionCable);
    }
    // Reads the profile file back from disk rather than from memory, taking the first entry of its
    // Device array, so the test sees what was actually saved.
    Json::Value ProfileLight() {
        return CJsonFileUtil::ReadJsonFile(device_->Profile().GetProfilePath())["Device"][0];
    }

    std::string folder_;
    std::unique_ptr<SimulatedDevice> sim_;
    std::unique_ptr<Device> device_;
};

using MouseLight = DeviceOnSim<CZentrelMouseDevice>;
using KeyboardLight = DeviceOnSim<CZentrelKeyboardDevice>;

TEST_F(MouseLight, AnEditReachesTheProfileAndTheMouse) {
    ASSERT_NO_FATAL_FAILURE(Plug(SimKind::Mouse, SetUpTestMouse));
    ASSERT_EQ(device_->ReadMouse(), kResultOk);
    // The lighting thread is stopped before the editor reads and changes the light settings.
    device_->StopLightingThread();
    LightEditor e;
    const LightEditorData data = ReadLightEditorData(*device_);
    ASSERT_TRUE(data.valid);
    EXPECT_EQ(data.panelType, kLightPanelMouse);
    ASSERT_EQ(data.effectNames.size(), 11u);
    e.SetPanelType(data.panelType);
    e.SetEffectList(data.effectNames, data.visible);
    e.Show(data.light);
    ASSERT_TRUE(e.SelectEffect(1));
    ASSERT_TRUE(e.SetBrightness(2));
    ASSERT_TRUE(e.SetSpeed(1));
    // These edits give green 255 (clamped), red 0 (empty text) and blue 17, which the profile and
    // the settings bytes below must both show.
    e.CommitColourText(ColourChannel::Green, "300");
    e.CommitColourText(ColourChannel::Red, "");
    e.CommitColourText(ColourChannel::Blue, "17");
    // The pause is set here and must be cleared again after ApplyLightInfo, as the last check
    // expects.
    device_->CommandLink().SetLightPause(true);

    // The commit reports its saving and its sending separately; both are printed on failure.
    const DeviceCommit c = ApplyLightInfo(*device_, e.Light());
    EXPECT_TRUE(c.ok()) << c.saved << " " << c.sent;
    const Json::Value light = ProfileLight()["LightInfo"];
    EXPECT_EQ(light["SelectItem"].asInt(), 1);
    EXPECT_EQ(light["Light"].asInt(), 2);
    EXPECT_EQ(light["Speed"].asInt(), 1);
    EXPECT_EQ(light["MultiColor"].asInt(), 0);
    EXPECT_EQ(light["Red"].asInt(), 0);
    EXPECT_EQ(light["Green"].asInt(), 255);
    EXPECT_EQ(light["Blue"].asInt(), 17);
    // Settings bytes read from the simulated firmware: 1 is the effect, 2 the brightness, 3 the
    // speed and 6 to 8 the red, green and blue values.
    const std::vector<uint8_t> settings = sim_->Firmware().Memory().settings;
    ASSERT_GE(settings.size(), 9u);
    EXPECT_EQ(settings[1], 1);      // effect
    EXPECT_EQ(settings[2], 2);      // brightness
    EXPECT_EQ(settings[3], 4 - 1);  // the mouse counts speed the other way
    EXPECT_EQ(settings[5], 0);
    EXPECT_EQ(settings[6], 0);
    EXPECT_EQ(settings[7], 255);
    EXPECT_EQ(settings[8], 17);
    // The device's in-memory light state must equal the edited LightInfo exactly, not only in the
    // fields checked above.
    EXPECT_EQ(device_->LightState(), e.Light());
    EXPECT_FALSE(device_->CommandLink().LightPause());
}

TEST_F(KeyboardLight, AnEditReachesTheProfileAndTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(Plug(SimKind::Keyboard, SetUpTestKeyboard));
    ASSERT_EQ(device_->ReadKeyboard(), kResultOk);
    device_->StopLightingThread();
    const LightEditorData data = ReadLightEditorData(*device_);
    EXPECT_EQ(data.panelType, kLightPanelKeyboard);
    ASSERT_EQ(data.effectNames.size(), 31u);
    LightEditor e;
    e.SetPanelType(data.panelType);
    e.SetEffectList(data.effectNames, data.visible);
    e.Show(data.light);
    // Effect 17 is the keyboard layout that shows the ZZCC option (flag z), so SetZzccMode is
    // accepted here.
    ASSERT_TRUE(e.SelectEffect(17));
    ASSERT_TRUE(e.SetZzccMode(2));
    e.PickColour(0xFF405060);
    const DeviceCommit c = ApplyLightInfo(*device_, e.Light());
    EXPECT_TRUE(c.ok()) << c.saved << " " << c.sent;
    const Json::Value light = ProfileLight()["LightInfo"];
    EXPECT_EQ(light["SelectItem"].asInt(), 17);
    EXPECT_EQ(light["ZZCCLedMode"].asInt(), 2);
    const std::vector<uint8_t> settings = sim_->Firmware().Memory().settings;
    ASSERT_GE(settings.size(), 19u);
    // The keyboard stores its own code for the effect, looked up through data.modes by list index,
    // rather than the list index itself.
    EXPECT_EQ(settings[1], data.modes[17]);  // the keyboard's code of the effect
    // The picked ARGB value 0xFF405060 is split into red, green and blue bytes at 6 to 8 with the
    // alpha dropped, and byte 18 holds the ZZCC mode.
    EXPECT_EQ(settings[6], 0x40);
    EXPECT_EQ(settings[7], 0x50);
    EXPECT_EQ(settings[8], 0x60);
    EXPECT_EQ(settings[18], 2);
}

}  // namespace
