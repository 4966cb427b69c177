// The keyboard: its settings block, its position maps, and the keyboard
// object against the simulated keyboard by cable and through its receiver.
#include "devices/zentrel_keyboard_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "devices/profile_follow.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/json_file_util.h"
#include "sim/sim_device.h"
#include "tests/devices/test_keyboard.h"

namespace {

using namespace std::chrono_literals;

// The keyboard's effect list: device code = index (the shipped library).
std::vector<int> Codes() {
    std::vector<int> codes;
    for (int i = 0; i <= 30; ++i)
        codes.push_back(i);
    return codes;
}

TEST(KeyboardBlock, BytesWrittenAndTakenBack) {
    LightInfo light;
    light.selectItem = 5;
    light.light = 3;
    light.speed = 1;
    light.fx = 1;
    light.multiColor = 1;
    light.red = 9;
    light.green = 8;
    light.blue = 7;
    light.zzccLedMode = 2;
    light.customGroup = 4;
    KeyboardSystem s;
    s.wFlag = 1;
    s.key6Flag = 1;
    s.winFlag = 1;
    s.pollingRate = 2;
    s.repeat = 31;  // kept by the host only
    KeyboardBlock b = BuildKeyboardBlock(7, light, s, Codes());
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(b[3], 3);  // speed level 1, reversed
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + 2, b.begin() + 9)),
              (std::vector<uint8_t>{3, 3, 1, 1, 9, 8, 7}));
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + 16, b.begin() + 26)),
              (std::vector<uint8_t>{0, 0, 2, 1, 1, 1, 2, 0, 0, 4}));
    for (size_t i : {9u, 10u, 15u, 23u, 24u, 26u, 44u})
        EXPECT_EQ(b[i], 0) << i;

    // The music effects are the host's own: the keyboard is told 0xFE.
    for (int effect : {29, 30}) {
        light.selectItem = static_cast<uint8_t>(effect);
        EXPECT_EQ(BuildKeyboardBlock(0, light, s, Codes())[1], kKeyboardHostEffect);
    }
    // A list whose codes differ from the indices is followed both ways.
    std::vector<int> shifted = Codes();
    shifted[5] = 12;
    light.selectItem = 5;
    EXPECT_EQ(BuildKeyboardBlock(0, light, s, shifted)[1], 12);

    b[1] = 12;
    b[3] = 0;
    b[22] = 3;
    KeyboardBlockValues v = ReadKeyboardBlock(b, shifted);
    EXPECT_EQ(v.effect, 5);
    EXPECT_EQ(v.speed, 4);
    EXPECT_EQ(v.customGroup, 4);
    EXPECT_EQ(v.winFlag, 1);
    b[1] = kKeyboardHostEffect;
    EXPECT_FALSE(ReadKeyboardBlock(b, shifted).effect.has_value());
    b[1] = 99;  // no effect of the list has it
    EXPECT_FALSE(ReadKeyboardBlock(b, shifted).effect.has_value());
    b[3] = 9;  // out of range reads as the slowest, not as a wrapped byte
    EXPECT_EQ(ReadKeyboardBlock(b, shifted).speed, 0);
}

// A key table with these triples in slot order.
std::vector<uint8_t> Table(std::initializer_list<KeyTriple> slots) {
    std::vector<uint8_t> t;
    for (const KeyTriple& k : slots) {
        t.push_back(k.category);
        t.push_back(k.param1);
        t.push_back(k.param2);
    }
    return t;
}

TEST(KeyboardPositions, MapsByFactoryFunction) {
    EXPECT_EQ(KeyboardFactoryTriple(64), (KeyTriple{0x20, 0, 4}));     // A
    EXPECT_EQ(KeyboardFactoryTriple(105), (KeyTriple{0x20, 1, 0}));    // left Ctrl
    EXPECT_EQ(KeyboardFactoryTriple(122), (KeyTriple{0xD0, 162, 3}));  // M3
    EXPECT_FALSE(KeyboardPositionHasKey(19));
    EXPECT_FALSE(KeyboardPositionHasKey(169));
    EXPECT_TRUE(KeyboardPositionHasKey(125));

    const KeyTriple esc{0x20, 0, 41}, a{0x20, 0, 4}, none{0x20, 0, 0};
    const std::vector<uint8_t> table = Table({a, esc, none, esc, none});
    const std::vector<uint8_t> leds = {10, 11, 12, 13, 14};
    KeyboardPositionMaps maps = BuildKeyboardPositionMaps(table, 5, leds);
    EXPECT_EQ(maps.slot[0], 1);  // Esc twice: the lower slot
    EXPECT_EQ(maps.led[0], 11);
    EXPECT_EQ(maps.slot[64], 0);
    EXPECT_EQ(maps.slot[18], 2);  // no key: the first slot without one, and its LED
    EXPECT_EQ(maps.led[18], 12);
    EXPECT_EQ(maps.led[150], 12);
    EXPECT_EQ(maps.slot[65], kKeyboardUnmapped);  // not on this keyboard
    EXPECT_EQ(maps.led[65], kKeyboardUnmapped);

    // Only the reported slots count; a keyboard without a keyless slot leaves
    // those positions unmapped; a slot beyond the LED map has no LED.
    maps = BuildKeyboardPositionMaps(table, 2, leds);
    EXPECT_EQ(maps.slot[18], kKeyboardUnmapped);
    maps = BuildKeyboardPositionMaps(table, 5, std::vector<uint8_t>{10});
    EXPECT_EQ(maps.slot[0], 1);
    EXPECT_EQ(maps.led[0], kKeyboardUnmapped);
}

TEST(KeyboardPositions, LearnedSlotsOutliveReassignedKeys) {
    const KeyTriple a{0x20, 0, 4}, b{0x20, 0, 5}, c{0x20, 0, 6};
    const std::vector<uint8_t> leds = {0, 1, 2};
    KeyboardPositionMaps first = BuildKeyboardPositionMaps(Table({b, a, c}), 3, leds);
    ASSERT_EQ(first.slot[64], 1);  // A
    ASSERT_EQ(first.slot[89], 0);  // B

    // A and B swapped by the user: the table shows each other's factory
    // function, which is what they were given, so the learned slots stay.
    std::vector<KeyTriple> given(kKeyboardPositionCount, KeyTriple{0xFF, 0xFF, 0xFF});
    given[64] = b;
    given[89] = a;
    KeyboardPositionMaps again =
        BuildKeyboardPositionMaps(Table({a, b, c}), 3, leds, first.slot, given);
    EXPECT_EQ(again.slot[64], 1);
    EXPECT_EQ(again.slot[89], 0);
    EXPECT_EQ(again.led[64], 1);
    // A key given a function no key has at the factory keeps its slot too.
    given[64] = KeyTriple{0x70, 0, 0};
    again = BuildKeyboardPositionMaps(Table({b, {0x70, 0, 0}, c}), 3, leds, first.slot, given);
    EXPECT_EQ(again.slot[64], 1);

    // The same factory functions laid out otherwise, and not given: this table
    // is not the one learned, so the slots are found again.
    given.assign(kKeyboardPositionCount, KeyTriple{0xFF, 0xFF, 0xFF});
    again = BuildKeyboardPositionMaps(Table({a, b, c}), 3, leds, first.slot, given);
    EXPECT_EQ(again.slot[64], 0);
    EXPECT_EQ(again.slot[89], 1);
    // A learned slot beyond the reported slots is not trusted.
    std::array<uint8_t, kKeyboardPositionCount> learned = first.slot;
    learned[87] = 9;  // C
    EXPECT_EQ(BuildKeyboardPositionMaps(Table({b, a, c}), 3, leds, learned, given).slot[87], 2);
}

class RecordingEvents : public DeviceEvents {
  public:
    void ArmEntryTimer(int id, int ms) override {
        std::lock_guard lock(mutex_);
        timers_.emplace_back(id, ms);
    }
    std::vector<std::pair<int, int>> Timers() {
        std::lock_guard lock(mutex_);
        return timers_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::pair<int, int>> timers_;
};

// A keyboard object opened on a simulated keyboard, with its files in a fresh folder.
class KeyboardOnSim : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/r730-keyboard-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        setenv("XDG_DATA_HOME", folder, 1);
        Plug(SimOptions{});
    }
    void TearDown() override {
        keyboard_.reset();
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(folder_);
    }
    void Plug(const SimOptions& options) {
        keyboard_.reset();
        receiver_.reset();
        sim_ = std::make_unique<SimulatedDevice>(SimKind::Keyboard, options);
        keyboard_ = std::make_unique<CZentrelKeyboardDevice>();
        keyboard_->SetEvents(&events_);
        SetUpTestKeyboard(*keyboard_);
        DeviceLink& link = keyboard_->CommandLink();
        std::lock_guard io(link.IoLock());
        if (GetParam() == kConnectionReceiver) {
            receiver_ = std::make_unique<SimulatedReceiver>(*sim_);
            ASSERT_TRUE(receiver_->Plug());
            ASSERT_TRUE(link.ReceiverInterface().Open(receiver_->Connection().CommandPath(), true,
                                                      true, true, false));
        } else {
            ASSERT_TRUE(sim_->PlugCable());
            ASSERT_TRUE(
                link.WiredInterface().Open(sim_->Cable().CommandPath(), true, true, true, false));
        }
        link.SetOpened(true);
        link.SetConnection(GetParam());
        keyboard_->SetThroughReceiver(GetParam() == kConnectionReceiver);
    }
    // Reads the keyboard as the program does when its link opens.
    void Read() {
        ASSERT_EQ(keyboard_->ReadKeyboard(), kResultOk);
        keyboard_->StopLightingThread();
    }
    SimCommandPort& Port() {
        return receiver_ ? receiver_->Connection().Port() : sim_->Cable().Port();
    }
    int FramesOf(uint8_t command) {
        int n = 0;
        for (const SimFrame& f : Port().ReceivedFrames())
            n += f[3] == command;
        return n;
    }
    Json::Value ProfileFile() {
        return CJsonFileUtil::ReadJsonFile(keyboard_->Profile().GetProfilePath())["Device"][0];
    }
    // The slot of the simulated keyboard that holds a function.
    size_t SlotHolding(const KeyTriple& t) {
        const SimMemory m = sim_->Firmware().Memory();
        for (size_t s = 0; s < m.info[5]; ++s)
            if (KeyTriple{m.keyTable[s * 3], m.keyTable[s * 3 + 1], m.keyTable[s * 3 + 2]} == t)
                return s;
        return kKeyboardUnmapped;
    }

    std::string folder_;
    RecordingEvents events_;
    std::unique_ptr<SimulatedDevice> sim_;
    std::unique_ptr<SimulatedReceiver> receiver_;
    std::unique_ptr<CZentrelKeyboardDevice> keyboard_;
};

TEST_P(KeyboardOnSim, LayoutMapsEveryKeyToItsSlotAndLed) {
    Read();
    const SimMemory m = sim_->Firmware().Memory();
    EXPECT_EQ(keyboard_->SlotCount(), m.info[5]);
    const KeyboardPositionMaps& maps = keyboard_->PositionMaps();
    size_t mapped = 0;
    for (size_t j = 0; j < kKeyboardPositionCount; ++j) {
        if (!KeyboardPositionHasKey(j))
            continue;
        ASSERT_NE(maps.slot[j], kKeyboardUnmapped) << j;
        EXPECT_EQ(maps.led[j], j) << j;  // the simulated LED n sits under position n
        ++mapped;
    }
    EXPECT_EQ(mapped, 122u);
    EXPECT_NE(maps.slot[64], 64);  // the keyboard's slots are not in position order
    // Esc is reported twice; its LED is the lower slot's. Keyless positions
    // share the first keyless slot and its LED.
    EXPECT_EQ(maps.led[0], 0);
    EXPECT_EQ(maps.slot[18], maps.slot[169]);
    EXPECT_EQ(maps.led[18], 126);
    EXPECT_EQ(FramesOf(kCmdOpenTransfer), FramesOf(kCmdCloseTransfer));
}

TEST_P(KeyboardOnSim, TooManySlotsStopBeforeTheKeyTable) {
    SimOptions options;
    options.keySlots = 171;  // 513 bytes
    Plug(options);
    EXPECT_NE(keyboard_->ReadKeyboardLayout(), kResultOk);
    EXPECT_GE(FramesOf(kCmdReadInfoBlock), 1);
    EXPECT_EQ(FramesOf(kCmdReadKeyTable), 0);
    EXPECT_EQ(FramesOf(kCmdReadLedMap), 0);
    EXPECT_FALSE(keyboard_->LayoutRead());
    // The bracket is closed all the same: the keyboard is not left in a transfer.
    EXPECT_FALSE(sim_->Firmware().TransferOpen());
    // And without a layout no key table is written over the keyboard's.
    EXPECT_EQ(keyboard_->SendKeyAssignments(), kResultNoReply);
    EXPECT_EQ(FramesOf(kCmdWriteKeyTable), 0);
}

TEST_P(KeyboardOnSim, SettingsAreReadIntoTheProfile) {
    SimMemory m = sim_->Firmware().Memory();
    m.settings[0] = 1;  // profile 1 is active
    uint8_t* b = m.settings.data() + 25;
    b[1] = 11;
    b[2] = 2;
    b[3] = 3;  // speed level 1
    b[19] = 1;
    b[21] = 1;
    sim_->Firmware().SetMemory(m);
    Read();
    EXPECT_EQ(keyboard_->ActiveProfile(), 1);
    EXPECT_EQ(keyboard_->LightState().selectItem, 11);
    EXPECT_EQ(keyboard_->LightState().speed, 1);
    EXPECT_EQ(ProfileFile()["LightInfo"]["SelectItem"].asInt(), 11);
    EXPECT_EQ(ProfileFile()["SystemStages"]["WFlag"].asInt(), 1);
    EXPECT_EQ(ProfileFile()["SystemStages"]["WinFlag"].asInt(), 1);

    // 0xFE: the keyboard leaves the effect to the host, which keeps its own.
    m = sim_->Firmware().Memory();
    m.settings[25 + 1] = kKeyboardHostEffect;
    m.settings[25 + 2] = 1;
    sim_->Firmware().SetMemory(m);
    keyboard_->ReadActiveProfile();
    EXPECT_EQ(keyboard_->LightState().selectItem, 11);
    EXPECT_EQ(keyboard_->LightState().light, 1);
}

TEST_P(KeyboardOnSim, EditsReachTheProfileAndWhereItHoldsThemTheKeyboard) {
    Read();
    const int writes = FramesOf(kCmdWriteSettings);
    DeviceCommit c = keyboard_->SetRepeatRate(12);
    EXPECT_TRUE(c.ok());
    c = keyboard_->SetRepeatDelay(3);
    EXPECT_TRUE(c.ok());
    EXPECT_EQ(FramesOf(kCmdWriteSettings), writes);  // the keyboard keeps neither
    EXPECT_EQ(ProfileFile()["SystemStages"]["Repeat"].asInt(), 12);
    EXPECT_EQ(ProfileFile()["SystemStages"]["RepeatDelay"].asInt(), 3);

    c = keyboard_->SetPollingRate(2);
    EXPECT_TRUE(c.ok()) << c.saved << " " << c.sent;
    EXPECT_EQ(sim_->Firmware().Memory().settings[22], 2);
    EXPECT_EQ(ProfileFile()["SystemStages"]["PollingRate"].asInt(), 2);
    EXPECT_TRUE(keyboard_->SetFlag(KeyboardFlag::WinLock, true).ok());
    EXPECT_TRUE(keyboard_->SetFlag(KeyboardFlag::Key6, true).ok());
    const SimMemory m = sim_->Firmware().Memory();
    EXPECT_EQ(m.settings[20], 1);
    EXPECT_EQ(m.settings[21], 1);
    EXPECT_EQ(m.settings[22], 2);  // the earlier edit is still there
    EXPECT_EQ(ProfileFile()["SystemStages"]["WinFlag"].asInt(), 1);
    EXPECT_FALSE(sim_->Firmware().TransferOpen());

    SimFaults faults;
    faults.refusals = {{kCmdWriteSettings, 0, 0xFF}};
    Port().SetFaults(faults);
    c = keyboard_->SetFlag(KeyboardFlag::W, true);
    EXPECT_EQ(c.saved, 0);
    EXPECT_EQ(c.sent, kResultDeviceRefused);  // reported, not taken for success
    EXPECT_EQ(ProfileFile()["SystemStages"]["WFlag"].asInt(), 1);
}

TEST_P(KeyboardOnSim, AnAssignmentGoesToTheSlotOfItsPosition) {
    Read();
    const size_t slotA = SlotHolding({0x20, 0, 4});
    const size_t slotB = SlotHolding({0x20, 0, 5});
    ASSERT_NE(slotA, 64u);
    const std::vector<uint8_t> before = sim_->Firmware().Memory().keyTable;
    // Position 64 (A) becomes B.
    ASSERT_EQ(keyboard_->StoreKeyAssignment(64, KeyAssignment::FromPacked(64, 0x200005)), 0);
    EXPECT_EQ(keyboard_->SendKeyAssignments(), kResultOk);
    const std::vector<uint8_t> after = sim_->Firmware().Memory().keyTable;
    EXPECT_EQ((std::vector<uint8_t>(after.begin() + slotA * 3, after.begin() + slotA * 3 + 3)),
              (std::vector<uint8_t>{0x20, 0, 5}));
    for (size_t i = 0; i < after.size(); ++i) {
        if (i / 3 != slotA) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i << " (slot of B: " << slotB << ")";
        }
    }
    EXPECT_EQ(ProfileFile()["KeyList"][64]["Assignment"].asUInt(), 0x200005u);
    // Read again (the next start): A's slot now holds B, yet A keeps its slot
    // and B its own.
    Read();
    EXPECT_EQ(keyboard_->PositionMaps().slot[64], slotA);
    EXPECT_EQ(keyboard_->PositionMaps().slot[89], slotB);
}

TEST_P(KeyboardOnSim, CustomColoursGoToTheGroupsBlockByLed) {
    Read();
    LightInfo light = keyboard_->Profile().GetLightInfo();
    light.selectItem = kKeyboardCustomEffect;
    light.customGroup = 2;
    keyboard_->Profile().SetLightInfo(light);
    std::vector<CustomColor> colours(kKeyboardPositionCount);
    colours[64] = {200, 100, 50, 255};  // A
    colours[0] = {1, 2, 3, 255};        // Esc
    ASSERT_EQ(keyboard_->Profile().SetCustomColors(colours, 2), 0);
    keyboard_->Profile().SetCustomGroupIndex(2);
    ASSERT_EQ(keyboard_->Profile().Save(), 0);
    keyboard_->LoadSelectedProfile();  // effect 20: the colours are sent
    const SimMemory m = sim_->Firmware().Memory();
    const uint8_t* block = m.lightTables.data() + 2 * 512;
    EXPECT_EQ((std::vector<uint8_t>(block + 64 * 3, block + 64 * 3 + 3)),
              (std::vector<uint8_t>{200, 100, 50}));
    EXPECT_EQ((std::vector<uint8_t>(block, block + 3)), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(FramesOf(kCmdWriteLightTable) > 0, true);
    std::vector<uint8_t> back;
    ASSERT_EQ(keyboard_->ReadCustomColors(2, keyboard_->SlotCount() * 3, back), kResultOk);
    EXPECT_EQ(back[64 * 3], 200);
}

TEST_P(KeyboardOnSim, SynchronisationCodes) {
    if (GetParam() == kConnectionReceiver)
        GTEST_SKIP() << "the cable's companion interface";
    Read();
    ASSERT_TRUE(keyboard_->StartReader(false, sim_->Cable().CompanionPath()));
    auto waitTimers = [&](size_t n) {
        for (int i = 0; i < 300 && events_.Timers().size() < n; ++i)
            std::this_thread::sleep_for(2ms);
        return events_.Timers().size();
    };
    ASSERT_TRUE(sim_->Cable().SendCompanionEvent(0x1234));  // neither 0x10 nor 0x11: ignored
    ASSERT_TRUE(sim_->Cable().SendCompanionEvent(0x1103));
    ASSERT_EQ(waitTimers(1), 1u);
    EXPECT_EQ(keyboard_->ActiveProfile(), 3);
    EXPECT_EQ(keyboard_->SyncByte17(), 0);
    ASSERT_TRUE(sim_->Cable().SendCompanionEvent(0x1152));
    ASSERT_EQ(waitTimers(2), 2u);
    EXPECT_EQ(keyboard_->ActiveProfile(), 2);
    EXPECT_EQ(keyboard_->SyncByte17(), 5);

    // 1026: the profile file is loaded again before the settings are read.
    ASSERT_TRUE(sim_->Cable().SendCompanionEvent(1026));
    ASSERT_EQ(waitTimers(3), 3u);
    EXPECT_EQ(events_.Timers().back(), (std::pair<int, int>{1002, 50}));
    KeyboardSystem s = keyboard_->Profile().GetKeyboardSystem();
    s.repeat = 5;
    CKeyboardProfiledata other;
    other.SetProfilePath(keyboard_->Profile().GetProfilePath());
    other.LoadProfile(keyboard_->Profile().GetProfilePath());
    other.SetKeyboardSystem(s);
    ASSERT_EQ(other.Save(), 0);
    keyboard_->ReadActiveProfile();  // what the timer does
    EXPECT_EQ(keyboard_->System().repeat, 5);
    keyboard_->StopReader(false);
}

TEST_P(KeyboardOnSim, TheColourBlockIsStreamedOnTheCableOnly) {
    Read();
    LightInfo light = keyboard_->LightState();
    light.selectItem = 30;
    light.light = 4;
    keyboard_->SetLightInfo(light);
    keyboard_->SetLightControl(true);
    Port().ClearReceivedFrames();
    const int32_t colour[6] = {0x40, 0x80, 0xC0, 0, 0, 0};
    keyboard_->SetAudioColour(colour, 6);
    ASSERT_TRUE(keyboard_->WaitStreamIdle(3000));
    const size_t bytes = keyboard_->SlotCount() * 3;
    const SimMemory m = sim_->Firmware().Memory();
    if (GetParam() == kConnectionReceiver) {
        EXPECT_EQ(FramesOf(18), 0);  // nothing is streamed through the receiver
        EXPECT_EQ(m.lightFrame[0], 0);
        return;
    }
    // The keyboard holds the frame as rendered: each key's LED at LED × 3.
    const LightImage image = keyboard_->StreamImage(*keyboard_->Frame());
    ASSERT_EQ(image.size(), bytes);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), m.lightFrame.begin()));
    const uint8_t led = keyboard_->PositionMaps().led[41];
    ASSERT_NE(led, kKeyboardUnmapped);
    EXPECT_EQ(m.lightFrame[led * 3u], 0x3F);  // 0x40 × 255 ÷ 256
    EXPECT_EQ(m.lightFrame[led * 3u + 2], 0xBF);
    EXPECT_EQ(FramesOf(18), static_cast<int>((bytes + 55) / 56));

    // A frame whose image does not change (an LED no key sits on) is not sent.
    Port().ClearReceivedFrames();
    keyboard_->SetLedColour(165, 0xFF00FF00);
    ASSERT_TRUE(keyboard_->WaitStreamIdle(3000));
    EXPECT_EQ(FramesOf(18), 0);
    EXPECT_EQ(keyboard_->StreamStats().unchanged, 1u);

    // A new colour goes out whole.
    const int32_t next[6] = {0, 0xFF, 0, 0, 0, 0};
    keyboard_->SetAudioColour(next, 6);
    ASSERT_TRUE(keyboard_->WaitStreamIdle(3000));
    EXPECT_EQ(sim_->Firmware().Memory().lightFrame[led * 3u + 1], 0xFE);
    EXPECT_EQ(keyboard_->StreamStats().sent, 2u);
}

TEST_P(KeyboardOnSim, KeyPressesFeedTheReactiveEffect) {
    Read();
    LightInfo light = keyboard_->LightState();
    light.selectItem = 7;
    light.light = 4;
    light.speed = 4;
    light.multiColor = 0;
    light.red = 255;
    light.green = light.blue = 0;
    keyboard_->SetLightInfo(light);
    keyboard_->KeyEventByCode(0x1E, 1);  // set-1 scan code of A
    keyboard_->RunLightingPasses(1, 1000);
    const uint8_t led = keyboard_->PositionMaps().led[64];  // "A"
    ASSERT_NE(led, kKeyboardUnmapped);
    EXPECT_EQ((*keyboard_->Frame())[led], (LedColour{255, 0, 0, 254}));
    keyboard_->KeyEventByCode(0x1E, 2);
    keyboard_->RunLightingPasses(1, 1002);
    EXPECT_EQ((*keyboard_->Frame())[led].alpha, 249);
}

// The application follows the files when another program changed them, and
// only then: its own saves are not taken for a change.
TEST_P(KeyboardOnSim, TheProfileFilesAreFollowedWhenAnotherProgramChangedThem) {
    keyboard_->SetProfilePaths();
    keyboard_->LoadSelectedProfile();
    Read();
    EXPECT_FALSE(FollowProfileFiles(*keyboard_));
    ASSERT_TRUE(keyboard_->SetRepeatRate(9).ok());
    EXPECT_FALSE(FollowProfileFiles(*keyboard_));  // its own save
    CKeyboardProfiledata other;
    other.SetProfilePath(keyboard_->Profile().GetProfilePath());
    other.LoadProfile(keyboard_->Profile().GetProfilePath());
    KeyboardSystem s = other.GetKeyboardSystem();
    s.repeat = 3;
    other.SetKeyboardSystem(s);
    ASSERT_EQ(other.Save(), 0);
    EXPECT_TRUE(FollowProfileFiles(*keyboard_));
    EXPECT_EQ(keyboard_->System().repeat, 3);
    EXPECT_FALSE(FollowProfileFiles(*keyboard_));
}

INSTANTIATE_TEST_SUITE_P(Connections, KeyboardOnSim,
                         testing::Values(kConnectionCable, kConnectionReceiver), [](const auto& p) {
                             return p.param == kConnectionReceiver ? "Receiver" : "Cable";
                         });

}  // namespace
