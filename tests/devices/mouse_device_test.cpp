// The mouse against the simulated mouse, by cable and through its receiver.
#include "devices/zentrel_mouse_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "devices/macro_block.h"
#include "devices/profile_follow.h"
#include "devices/shoot_editor.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_util.h"
#include "profiles/macro_library.h"
#include "sim/sim_device.h"
#include "tests/devices/test_mouse.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Collects what the mouse object reports through its DeviceEvents hooks so the tests can compare
// it with the expected lists. One mutex guards both lists, because the companion test reads the
// timers while the reader thread may still be adding to them.
class RecordingEvents : public DeviceEvents {
  public:
    // Keeps each timer as an (id, milliseconds) pair; the companion test expects exactly one,
    // {1002, 50}.
    void ArmEntryTimer(int id, int ms) override {
        std::lock_guard lock(mutex_);
        timers.emplace_back(id, ms);
    }
    // Keeps only the message and its wParam; the third argument is dropped, so the message checks
    // compare pairs such as {3333, 1}.
    void PostMessage(int message, long wParam, long) override {
        std::lock_guard lock(mutex_);
        messages.emplace_back(message, wParam);
    }
    // Returns a copy taken under the lock, so the polling loop in the companion test can look at
    // it while the reader thread is still running.
    std::vector<std::pair<int, int>> Timers() {
        std::lock_guard lock(mutex_);
        return timers;
    }
    std::vector<std::pair<int, long>> messages;
    std::vector<std::pair<int, int>> timers;

  private:
    std::mutex mutex_;
};

// Checks the DPI conversions both ways with one table: a typed DPI gives a level, and that level
// gives the DPI shown back. For the two sensors whose range is checked below, the third DpiParams
// field is the maximum level that DpiLevelRange reports.
TEST(MouseDpi, LevelsAndValuesBySensor) {
    const DpiParams s3104{kSensor3104, 50, 104, 100};
    const DpiParams s8925{kSensor8925, 50, 149, 100};
    const DpiParams s3325{kSensor3325, 50, 0, 100};
    const DpiParams other{0x1234, 100, 0, 200};
    // The shown value can differ from the typed one: on 3104, 420 gives level 1, which shows as
    // 400, and 9000 stops at level 114, which shows 8000.
    struct Case {
        DpiParams p;
        int typed, level, shown;
    } cases[] = {
        {s3104, 420, 1, 400},     {s3104, 2600, 46, 2600}, {s3104, 2700, 51, 2850},
        {s3104, 9000, 114, 8000}, {s3104, 300, 0, 200},    {s8925, 5100, 100, 5100},
        {s8925, 5000, 99, 5000},  {s8925, 0, 0, 50},       {s3325, 1600, 30, 1600},
        {s3325, 6000, 52, 3300},  {other, 1000, 8, 1000},
    };
    // Each case is checked in both directions. The failure text prints the sensor in hex and then
    // switches back to decimal, so the typed value and level print as plain numbers.
    for (const Case& c : cases) {
        EXPECT_EQ(LevelFromDpi(c.p, c.typed), c.level)
            << std::hex << c.p.sensor << std::dec << " " << c.typed;
        EXPECT_EQ(DpiFromLevel(c.p, c.level), c.shown)
            << std::hex << c.p.sensor << std::dec << " " << c.level;
    }
    // On 3104, levels 52 and 53 both show 2900, so two levels can give the same DPI; on 8925 the
    // levels 99 and 100 are 100 DPI apart.
    EXPECT_EQ(DpiFromLevel(s3104, 52), 2900);
    EXPECT_EQ(DpiFromLevel(s3104, 53), 2900);
    EXPECT_EQ(DpiFromLevel(s8925, 99), 5000);
    EXPECT_EQ(DpiFromLevel(s8925, 100), 5100);
    EXPECT_EQ(LevelFromDpi({0x1234, 0, 0, 100}, 800), 0);  // no DPI step: no division by zero
    // Only these two sensors have their maximum level checked; the unknown sensor 0x1234 is
    // instead expected to take its range from the layout.
    EXPECT_EQ((DpiLevelRange(s8925).max), 149);
    EXPECT_EQ((DpiLevelRange(s3104).max), 104);
    EXPECT_TRUE(DpiLevelRange(other).fromLayout);
    // On 8925 the stage field holds the level in both bytes: 100 is 0x64, so the field is 0x6464,
    // and LevelOfStageField turns it back into 100.
    EXPECT_EQ(StageFieldFor(kSensor8925, 100), 0x6464);
    EXPECT_EQ(LevelOfStageField(kSensor8925, 0x6464), 100);
}

// Builds a profile block from the light, the system settings, the stage argument 2 and nine
// stages, then checks single byte offsets and reads the block back.
TEST(MouseBlock, BytesOfTheProfileBlock) {
    LightInfo light;
    light.selectItem = 12;
    light.light = 3;
    light.speed = 1;
    light.fx = 1;
    light.multiColor = 1;
    light.red = 9;
    MouseSystem s;
    s.reportRate = 0x104;  // the low 8 bits travel
    s.silentAltitude = 1;
    s.bleSleep1 = 10;
    s.keyDebounceTime = 4;
    // Each stage takes nine bytes from offset 14, and the 16-bit fields go low byte first: 0x0102
    // is stored as 2, 1 and 0x0304 as 4, 3, as checked at offsets 14 to 22.
    std::vector<DpiStage> stages(9, DpiStage{1, 0, 0x0102, 0x0304, 5, 6, 7});
    MouseBlock b = BuildMouseBlock(0, light, s, 2, stages);
    EXPECT_EQ(b[1], 0);  // effects 12 and up go as 0
    EXPECT_EQ(b[3], 3);  // speed level 1, reversed
    EXPECT_EQ(b[4], 1);
    // Byte 11 holds 4, the low byte of the report rate 0x104.
    EXPECT_EQ(b[11], 4);
    // Byte 12 holds the stage argument given to BuildMouseBlock, here 2.
    EXPECT_EQ(b[12], 2);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 14, b.begin() + 23),
              (std::vector<uint8_t>{1, 0, 2, 1, 4, 3, 5, 6, 7}));
    // Stage 6 starts at offset 14 + 54 = 68 and ends at 76, just before byte 77, so stages 7 and 8
    // of the nine do not fit.
    EXPECT_EQ(b[14 + 9 * 6], 1);  // stage 6 is the last sent
    // Byte 77 holds bleSleep1, byte 81 the key debounce time and byte 82 silentAltitude; the
    // settings tests further down read these same offsets from the simulated mouse.
    EXPECT_EQ(b[77], 10);
    EXPECT_EQ(b[81], 4);
    EXPECT_EQ(b[82], 1);
    EXPECT_EQ(b[85], 0);
    b = BuildMouseBlock(0, light, s, 0, std::vector<DpiStage>(3, DpiStage{1, 1, 9, 9, 9, 9, 9}));
    // The loop starts at 14 + 27 = 41, the first byte after three nine-byte stages, and runs up to
    // the sleep byte at 77.
    for (size_t i = 14 + 27; i < 77; ++i)
        EXPECT_EQ(b[i], 0) << i;  // stages 3-6 absent

    // Byte 3 is set to 3 so that reading back gives speed 1, the same reversal the build step
    // applied. Byte 82 is set to 9 to show that the read ignores it.
    b[3] = 3;
    b[82] = 9;
    const MouseBlockValues v = ReadMouseBlock(b);
    EXPECT_EQ(v.speed, 1);
    EXPECT_EQ(v.system.silentAltitude, 0);  // the lift-off distance is not taken back
    // These are fixed expectations for the option mappers: report rate 4 gives 0, 3 gives 3, and
    // two-way value 2 gives 0.
    EXPECT_EQ(CZentrelMouseDevice::ReportRateOption(4), 0);
    EXPECT_EQ(CZentrelMouseDevice::ReportRateOption(3), 3);
    EXPECT_EQ(CZentrelMouseDevice::TwoWayOption(2), 0);
}

// A mouse object opened on a simulated mouse, with its files in a fresh folder.
class MouseOnSim : public testing::TestWithParam<int> {
  protected:
    // mkdtemp replaces the XXXXXX in place, which is why the template is a writable array.
    // XDG_DATA_HOME then points at the new folder, so the profile and macro files each test writes
    // land there.
    void SetUp() override {
        char folder[] = "/tmp/r730-mouse-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        setenv("XDG_DATA_HOME", folder, 1);
        Plug(SimOptions{});
    }
    // The mouse is destroyed before the folder it writes to is removed and before the environment
    // variable is unset.
    void TearDown() override {
        mouse_.reset();
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(folder_);
    }
    // The old mouse and receiver are released, in that order, before sim_ is replaced. This way
    // neither object outlives the simulated device it was built on, and a test can plug again with
    // other SimOptions.
    void Plug(const SimOptions& options) {
        mouse_.reset();
        receiver_.reset();
        sim_ = std::make_unique<SimulatedDevice>(SimKind::Mouse, options);
        mouse_ = std::make_unique<CZentrelMouseDevice>();
        mouse_->SetEvents(&events_);
        SetUpTestMouse(*mouse_);
        DeviceLink& link = mouse_->CommandLink();
        std::lock_guard io(link.IoLock());
        // The receiver parameter opens the receiver's command path on the link's receiver
        // interface; the cable parameter opens the cable's command path on the wired interface.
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
        // The link state and the mouse's through-receiver flag are set to match the path that was
        // just opened.
        link.SetOpened(true);
        link.SetConnection(GetParam());
        mouse_->SetThroughReceiver(GetParam() == kConnectionReceiver);
    }
    // Gives the port of whichever connection is in use, so frame counts and injected faults apply
    // to the path the mouse actually talks on.
    SimCommandPort& Port() {
        return receiver_ ? receiver_->Connection().Port() : sim_->Cable().Port();
    }
    // Counts the frames the port received whose byte 3 holds the given command code; byte 4 of the
    // same frames holds the payload length, as the shoot test checks.
    int FramesOf(uint8_t command) {
        int n = 0;
        for (const SimFrame& f : Port().ReceivedFrames())
            n += f[3] == command;
        return n;
    }
    // Reads the first entry of the saved profile's "Device" array, where the tests look up the
    // values the mouse saved.
    Json::Value ProfileFile() {
        return CJsonFileUtil::ReadJsonFile(mouse_->Profile().GetProfilePath())["Device"][0];
    }

    std::string folder_;
    RecordingEvents events_;
    std::unique_ptr<SimulatedDevice> sim_;
    std::unique_ptr<SimulatedReceiver> receiver_;
    std::unique_ptr<CZentrelMouseDevice> mouse_;
};

// The first read takes the mouse over: it writes the info block once and sets info byte 7 to 1.
// The second read finds that mark and accepts the mouse without writing again.
TEST_P(MouseOnSim, ReadTakesTheMouseOverOnceAndMapsItsButtons) {
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    EXPECT_EQ(sim_->Firmware().Memory().info[7], 1);
    EXPECT_EQ(FramesOf(kCmdWriteInfoBlock), 1);
    // Taken over; on the cable the firmware version is then told for its check.
    const std::vector<std::pair<int, long>> told =
        GetParam() == kConnectionCable ? std::vector<std::pair<int, long>>{{3333, 1}, {3332, 0}}
                                       : std::vector<std::pair<int, long>>{{3333, 1}};
    EXPECT_EQ(events_.messages, told);
    // With all key slots present, each button maps to the slot of its own index.
    for (size_t b = 0; b < kMouseButtons; ++b)
        EXPECT_EQ(mouse_->ButtonMap()[b], b);
    EXPECT_EQ(mouse_->Stages().size(), 7u);  // from the default profile
    EXPECT_EQ(mouse_->StageDpi(2), 1600);
    EXPECT_TRUE(std::filesystem::exists(mouse_->Profile().GetProfilePath()));
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    EXPECT_EQ(FramesOf(kCmdWriteInfoBlock), 1);  // already ours: accepted without a write
    mouse_->StopLightingThread();
}

// Clearing info bytes 0 and 1 removes the mark. The read then fails, reports 3333 with 0, and
// stops before asking for the key table.
TEST_P(MouseOnSim, ABlockWithoutTheMarkIsAnError) {
    SimMemory m = sim_->Firmware().Memory();
    m.info[0] = m.info[1] = 0;
    sim_->Firmware().SetMemory(m);
    EXPECT_NE(mouse_->ReadMouse(), kResultOk);
    EXPECT_EQ(events_.messages, (std::vector<std::pair<int, long>>{{3333, 0}}));
    EXPECT_EQ(FramesOf(kCmdReadKeyTable), 0);
}

// With only nine key slots, buttons 0 to 8 keep their own index and buttons 9 and 10 are marked
// kNoSlot.
TEST_P(MouseOnSim, MissingButtonsAreMarked) {
    SimOptions options;
    options.keySlots = 9;
    Plug(options);
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    EXPECT_EQ(mouse_->ButtonMap()[8], 8);
    EXPECT_EQ(mouse_->ButtonMap()[9], kNoSlot);
    EXPECT_EQ(mouse_->ButtonMap()[10], kNoSlot);
    mouse_->StopLightingThread();
}

TEST_P(MouseOnSim, AnEditIsSavedThenWrittenAsTheWholeBlock) {
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    // The lighting thread is stopped before editing, as in the other tests that read successfully.
    mouse_->StopLightingThread();
    const MouseCommit c = mouse_->SetStageDpi(1, 2000);
    EXPECT_TRUE(c.ok()) << c.saved << " " << c.sent;
    const SimMemory m = sim_->Firmware().Memory();
    EXPECT_EQ(m.settings[14 + 9 * 1 + 2], 34);  // (2000 - 400) / 50 + 2
    // The high byte is 0 because the level 34 fits in one byte.
    EXPECT_EQ(m.settings[14 + 9 * 1 + 3], 0);
    // The profile stores the level 34, not the 2000 DPI that StageDpi gives back.
    EXPECT_EQ(ProfileFile()["DPIStages"]["StageDPIs"][1]["StageDPIX"].asInt(), 34);
    EXPECT_EQ(mouse_->StageDpi(1), 2000);

    // Report rate 2 lands both at settings byte 11 and in the profile's "StageActive".
    EXPECT_TRUE(mouse_->SetReportRate(2).ok());
    EXPECT_EQ(sim_->Firmware().Memory().settings[11], 2);
    EXPECT_EQ(ProfileFile()["ReportStages"]["StageActive"].asInt(), 2);
    EXPECT_TRUE(mouse_->SetSleep(MouseSleep::Device2, 45).ok());
    EXPECT_EQ(sim_->Firmware().Memory().settings[80], 45);
}

// The mouse's own saves are not taken for another program's change.
TEST_P(MouseOnSim, ItsOwnSavesAreNotFollowedAsAChange) {
    // FollowProfileFiles stays false after a read, after a stage edit and after a direct profile
    // save: none of the mouse's own writes counts as a change from outside.
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    mouse_->StopLightingThread();
    EXPECT_FALSE(FollowProfileFiles(*mouse_));
    ASSERT_TRUE(mouse_->SetStageDpi(1, 2000).ok());
    EXPECT_FALSE(FollowProfileFiles(*mouse_));
    LightInfo light = mouse_->Profile().GetLightInfo();
    light.green = 200;
    mouse_->Profile().SetLightInfo(light);
    ASSERT_EQ(mouse_->Profile().Save(), 0);
    EXPECT_FALSE(FollowProfileFiles(*mouse_));
}

TEST_P(MouseOnSim, ARefusedWriteIsReportedAndTheProfileKeepsTheEdit) {
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    mouse_->StopLightingThread();
    SimFaults faults;
    // The simulated port refuses the settings write, so the commit below is expected to show a
    // successful save together with a refused send.
    faults.refusals = {{kCmdWriteSettings, 1, 0xFF}};
    Port().SetFaults(faults);
    const MouseCommit c = mouse_->SetDebounce(3);
    EXPECT_EQ(c.saved, 0);
    EXPECT_EQ(c.sent, kResultDeviceRefused);
    EXPECT_EQ(ProfileFile()["ReportStages"]["key_debounce_time"].asInt(), 3);
    EXPECT_TRUE(sim_->Firmware().TransferOpen() == false);  // the bracket is still closed
}

// A refused settings read leaves the mouse's settings unknown: the read says
// so, the page is not given the profile's values as the mouse's, and an edit
// is kept in the profile without being written over the mouse's own values
// until a read (or a whole profile) makes them known again.
TEST_P(MouseOnSim, ARefusedSettingsReadWritesNothingOverTheMouse) {
    // The settings read stays refused until the faults are cleared further down.
    SimFaults faults;
    faults.refusals = {{kCmdReadSettings, -1, 0xFF}};
    Port().SetFaults(faults);
    // This snapshot lets the test prove later that nothing was written over the mouse's settings.
    const std::vector<uint8_t> before = sim_->Firmware().Memory().settings;
    EXPECT_EQ(mouse_->ReadMouse(), kResultDeviceRefused);
    mouse_->StopLightingThread();
    EXPECT_TRUE(mouse_->SettingsReadFailed());
    // An edit made while the settings are unknown is saved to the profile, but the send reports
    // kResultNoReply and the mouse's memory keeps its old bytes.
    const MouseCommit c = mouse_->SetDebounce(7);
    EXPECT_EQ(c.saved, 0);
    EXPECT_EQ(c.sent, kResultNoReply);
    EXPECT_EQ(ProfileFile()["ReportStages"]["key_debounce_time"].asInt(), 7);
    EXPECT_EQ(sim_->Firmware().Memory().settings, before);

    // After the faults are cleared, reading the active profile makes the settings known again, so
    // the next debounce edit reaches byte 81.
    Port().SetFaults({});
    mouse_->ReadActiveProfile();
    EXPECT_FALSE(mouse_->SettingsReadFailed());
    EXPECT_EQ(mouse_->SetDebounce(9).sent, kResultOk);
    EXPECT_EQ(sim_->Firmware().Memory().settings[81], 9);
}

TEST_P(MouseOnSim, SettingsReadBackWithTheSpeedReversed) {
    SimMemory m = sim_->Firmware().Memory();
    // Byte 2 is read back as light 2, byte 3 as speed 1 (reversed), and byte 11 as report rate 1.
    m.settings[2] = 2;
    m.settings[3] = 3;  // speed level 1
    m.settings[11] = 1;
    m.settings[82] = 0;  // the lift-off distance is not taken from the mouse
    sim_->Firmware().SetMemory(m);
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    mouse_->StopLightingThread();
    EXPECT_EQ(mouse_->LightState().speed, 1);
    EXPECT_EQ(mouse_->LightState().light, 2);
    EXPECT_EQ(mouse_->Profile().GetMouseSystem().reportRate, 1);
    EXPECT_EQ(mouse_->Profile().GetMouseSystem().silentAltitude, 1);  // the profile's value
    EXPECT_EQ(ProfileFile()["LightInfo"]["Speed"].asInt(), 1);
}

TEST_P(MouseOnSim, ACodeFromTheCompanionLeadsToAReRead) {
    // Runs on the cable only, since the test uses the cable's companion interface.
    if (GetParam() == kConnectionReceiver)
        GTEST_SKIP() << "the cable's companion interface";
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    mouse_->StopLightingThread();
    SimMemory m = sim_->Firmware().Memory();
    // Byte 130 is byte 2 of the block that starts at 128, the same light byte that byte 2 is for
    // the first block, so the re-read should show light 1.
    m.settings[128 + 2] = 1;  // profile 1 has brightness level 1
    sim_->Firmware().SetMemory(m);
    // The reader listens on the companion path. Pressing the simulated profile button sends
    // 0x1001, and the reader answers by arming timer 1002 for 50 ms.
    ASSERT_TRUE(mouse_->StartReader(false, sim_->Cable().CompanionPath()));
    EXPECT_EQ(sim_->PressProfileButton(), 0x1001);
    // The timer is armed on the reader thread, so the test polls up to 200 times at 2 ms each
    // before comparing.
    for (int i = 0; i < 200 && events_.Timers().empty(); ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(events_.Timers(), (std::vector<std::pair<int, int>>{{1002, 50}}));
    mouse_->ReadActiveProfile();  // what the timer does on the UI thread
    EXPECT_EQ(mouse_->LightState().light, 1);
    // The reader is stopped before the fixture tears the mouse down.
    mouse_->StopReader(false);
}

// Works from the profile alone, without reading the mouse. In these packed values the middle byte
// is the macro index: 0x700100 is macro 1 and 0x710000 is macro 0.
TEST_P(MouseOnSim, KeysOfMacrosThatAreGoneGetTheirDefaultBack) {
    mouse_->LoadSelectedProfile();
    std::vector<KeyEntry> keys = mouse_->Keys();
    ASSERT_EQ(keys.size(), 11u);
    keys[3].current = KeyAssignment::FromPacked(3, 0x700100);  // macro 1
    keys[4].current = KeyAssignment::FromPacked(4, 0x710000);  // macro 0, held
    mouse_->Profile().SetKeyList(keys);
    ASSERT_EQ(mouse_->Profile().Save(), 0);
    mouse_->LoadSelectedProfile();
    {
        // Rewrites macro.config so that it lists one macro only; macro 1 is gone, so key 3 must
        // fall back to its default while key 4 keeps macro 0.
        std::ofstream config(mouse_->ProfileFolder() + "macro.config");
        config << R"({"MacroInfo": [{"MacroName": "macro_1", "Guid": "g1"}]})";  // one macro left
    }
    mouse_->OnMacrosChanged();
    EXPECT_TRUE(mouse_->Keys()[3].current.SameFunction(mouse_->Keys()[3].defaultAssignment));
    EXPECT_EQ(mouse_->Keys()[4].current.Packed(), 0x710000u);  // macro 0 is still there
    // The fallback is also written into the profile file's KeyList.
    EXPECT_EQ(ProfileFile()["KeyList"][3]["Assignment"].asUInt(),
              mouse_->Keys()[3].defaultAssignment.Packed());
}

// A library of macros with these event counts (event e of macro m: key
// 4 + m down, delay 10 × e + m).
void MakeMacros(const std::string& folder, std::initializer_list<int> counts) {
    // Each macro's delay goes in the MacroRow's first field, while the event's own "Delay" stays
    // "0". So event 3 of macro 2 has delay 10 × 3 + 2 = 32 and button 4 + 2 = 6, as the key-data
    // test expects.
    CMacroLibrary library(folder);
    int m = 0;
    for (int n : counts) {
        ASSERT_FALSE(library.Create().empty());
        std::vector<MacroRow> rows;
        for (int e = 0; e < n; ++e) {
            Json::Value event(Json::objectValue);
            event["Type"] = 10;
            event["Button"] = 4 + m;
            event["Action"] = "down";
            event["Delay"] = "0";
            rows.push_back({std::to_string(10 * e + m), CJsonFileUtil::StyledText(event)});
        }
        ASSERT_EQ(library.Save(m++, rows), 0);
    }
}

TEST_P(MouseOnSim, KeyDataSendsTheUsedMacrosInSlotOrderWithTheKeyTable) {
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    mouse_->StopLightingThread();
    MakeMacros(mouse_->ProfileFolder(), {2, 3, 4});
    ASSERT_EQ(mouse_->StoreKeyAssignment(3, KeyAssignment::FromPacked(3, 0x700200)), 0);  // macro 2
    ASSERT_EQ(mouse_->StoreKeyAssignment(4, KeyAssignment::FromPacked(4, 0x710005)),
              0);  // macro 0, 5 times
    ASSERT_EQ(mouse_->StoreKeyAssignment(5, KeyAssignment::FromPacked(5, 0x700201)),
              0);  // macro 2 again
    // Used macros come in key order with duplicates dropped: key 3 uses macro 2 and key 4 uses
    // macro 0, so macro 2 takes slot 0 and macro 0 slot 1.
    EXPECT_EQ(mouse_->ListUsedMacros(), (std::vector<int>{2, 0}));

    const KeyDataResult r = mouse_->SendKeyData();
    EXPECT_EQ(r.r, 0);
    EXPECT_EQ(r.macros, 0);
    EXPECT_EQ(r.keyTable, kResultOk);
    const SimDecodedBlock block = sim_->Firmware().LastMacroBlock();
    ASSERT_TRUE(block.valid) << block.error;
    ASSERT_EQ(block.records.size(), 2u);
    ASSERT_EQ(block.records[0].size(), 4u);  // slot 0: macro 2
    // Slot 0 holds macro 2's four events; the last one has delay 32 and button 6.
    EXPECT_EQ(block.records[0][3], (SimEvent{32, 0x8A, 6}));
    ASSERT_EQ(block.records[1].size(), 2u);  // slot 1: macro 0
    // Event 1 of macro 0 has delay 10 × 1 + 0 = 10 and button 4 + 0.
    EXPECT_EQ(block.records[1][1], (SimEvent{10, 0x8A, 4}));
    const std::vector<uint8_t>& table = sim_->Firmware().Memory().keyTable;
    // Each key takes three bytes at offset 3 × key: key 3 is 0x70, slot 0, 0; key 4 is 0x71, slot
    // 1, 5; key 5 is 0x70, slot 0, 1. The table holds the slot number, not the macro index.
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 9, table.begin() + 18),
              (std::vector<uint8_t>{0x70, 0, 0, 0x71, 1, 5, 0x70, 0, 1}));
}

TEST_P(MouseOnSim, MacrosThatDoNotFitAreRefusedBeforeAnythingIsSent) {
    SimOptions small;
    small.macroCapacity = 1;  // 128 bytes
    Plug(small);
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    mouse_->StopLightingThread();
    // Key 3 uses macro 1 with 58 events, 232 bytes at four bytes an event, too much for the
    // 128-byte memory.
    MakeMacros(mouse_->ProfileFolder(), {20, 58});
    ASSERT_EQ(mouse_->StoreKeyAssignment(3, KeyAssignment::FromPacked(3, 0x700100)), 0);
    // Frame counts are taken before sending, so the checks after it can show that neither macro
    // nor key-table frames went out.
    const int macroFrames = FramesOf(21), tableFrames = FramesOf(9);
    const KeyDataResult r = mouse_->SendKeyData();
    EXPECT_EQ(r.r, 32);  // 16 + 6 + 232 = 254 bytes: (254 − 128) / 4 + 1
    EXPECT_FALSE(r.keyTableSent);
    EXPECT_EQ(FramesOf(21), macroFrames);
    EXPECT_EQ(FramesOf(9), tableFrames);

    // A macro over 64 events is refused with its count, whatever the memory.
    std::vector<MacroRow> rows;
    {
        // Overwrites macro 0's file with 65 events, which key 4 then uses, so the send stops with
        // the count 65.
        CMacroLibrary library(mouse_->ProfileFolder());
        library.Load();
        Json::Value events(Json::arrayValue);
        Json::Value e(Json::objectValue);
        e["Type"] = 1;
        e["Button"] = 1;
        e["Action"] = "up";
        e["Delay"] = "1";
        for (int i = 0; i < 65; ++i)
            events.append(e);
        Json::Value doc(Json::objectValue);
        doc["Events"] = events;
        ASSERT_EQ(CJsonFileUtil::WriteJsonFile(library.MacroFilePath(0), doc), 0);
    }
    ASSERT_EQ(mouse_->StoreKeyAssignment(4, KeyAssignment::FromPacked(4, 0x700000)), 0);
    EXPECT_EQ(mouse_->SendKeyData().r, 65);
    EXPECT_EQ(FramesOf(21), macroFrames);
}

TEST_P(MouseOnSim, DeletingAMacroFixesTheKeysAndResendsTheKeyData) {
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    mouse_->StopLightingThread();
    MakeMacros(mouse_->ProfileFolder(), {1, 2, 3});
    ASSERT_EQ(mouse_->StoreKeyAssignment(3, KeyAssignment::FromPacked(3, 0x700000)), 0);  // macro 0
    ASSERT_EQ(mouse_->StoreKeyAssignment(4, KeyAssignment::FromPacked(4, 0x700200)), 0);  // macro 2
    ASSERT_EQ(mouse_->SendKeyData().r, 0);

    int asked = 0;
    KeyDataResult sent;
    // The confirm callback counts its calls and agrees; the key data sent after the delete is
    // returned through sent.
    const MacroDeleteOutcome o = mouse_->DeleteMacro(
        0, {}, [&] { return ++asked > 0; }, &sent);
    ASSERT_EQ(o.result, MacroDeleteResult::kDeleted);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sent.r, 0);
    EXPECT_EQ(sent.keyTable, kResultOk);
    // Key 3 pointed at the deleted macro 0 and gets its default back. Key 4's macro 2 is
    // renumbered to 1, both in the keys and in the profile file.
    EXPECT_TRUE(mouse_->Keys()[3].current.SameFunction(mouse_->Keys()[3].defaultAssignment));
    EXPECT_EQ(mouse_->Keys()[4].current.Packed(), 0x700100u);
    EXPECT_EQ(ProfileFile()["KeyList"][4]["Assignment"].asUInt(), 0x700100u);
    const SimDecodedBlock block = sim_->Firmware().LastMacroBlock();
    ASSERT_TRUE(block.valid) << block.error;
    ASSERT_EQ(block.records.size(), 1u);
    EXPECT_EQ(block.records[0].size(), 3u);  // the old macro 2, now 1, in slot 0
    // Byte 13 is key 4's slot byte, now 0, since the renumbered macro is the only one sent.
    EXPECT_EQ(sim_->Firmware().Memory().keyTable[4 * 3 + 1], 0);
}

// The four patterns reach the mouse as one block in 56-byte frames, through
// the receiver too, inside a transfer bracket; a refused frame is reported.
TEST_P(MouseOnSim, FiringPatternsReachTheMouseAsTheFilesSay) {
    ASSERT_EQ(mouse_->ReadMouse(), kResultOk);
    mouse_->StopLightingThread();
    // Restoring unreadable patterns first makes sure all four guns have readable files before one
    // shot is changed.
    ShootEditor editor(mouse_->ProfileFolder(), DefaultDataFolder());
    ASSERT_EQ(editor.RestoreUnreadablePatterns(), 0);
    editor.SelectGun(2);
    editor.SelectShot(1);
    ASSERT_EQ(editor.WriteShot({3, true, 7, false, 90}), 0);
    // The bracket count is taken here so the test can check that one send opens exactly one
    // transfer.
    const int opened = sim_->Firmware().Stats().transfersOpened;

    ASSERT_EQ(mouse_->SendShootData(), kResultOk);
    EXPECT_EQ(FramesOf(kCmdWriteShootData), 53);  // 2920 bytes: 52 × 56 + 8
    // Every shoot frame carries either a full 56-byte payload or the 8-byte remainder in byte 4.
    for (const SimFrame& f : Port().ReceivedFrames()) {
        if (f[3] == kCmdWriteShootData) {
            EXPECT_TRUE(f[4] == 56 || f[4] == 8) << int(f[4]);
        }
    }
    EXPECT_EQ(sim_->Firmware().Stats().transfersOpened, opened + 1);
    EXPECT_FALSE(sim_->Firmware().TransferOpen());
    const SimDecodedBlock block = sim_->Firmware().LastShootBlock();
    ASSERT_TRUE(block.valid) << block.error;
    ASSERT_EQ(block.records.size(), 4u);
    // Every gun's record must match, event by event, what DeviceEvent makes of the editor's
    // events.
    for (int gun = 0; gun < kShootGuns; ++gun) {
        const Json::Value events = editor.Events(gun);
        ASSERT_EQ(block.records[static_cast<size_t>(gun)].size(), events.size());
        for (Json::ArrayIndex e = 0; e < events.size(); ++e) {
            const BlockEvent want = DeviceEvent(events[e]);
            EXPECT_EQ(block.records[static_cast<size_t>(gun)][e],
                      (SimEvent{want.delay, want.code, want.button}));
        }
    }
    EXPECT_EQ(block.records[2][8], (SimEvent{5, 0x84, 3}));   // shot 2: left 3
    EXPECT_EQ(block.records[2][9], (SimEvent{90, 0x05, 7}));  // down 7, 90 ms

    SimFaults faults;
    faults.refusals = {{kCmdWriteShootData, 3, 0xFE}};
    // With one shoot frame refused, the send reports kResultDeviceBusy instead of kResultOk.
    Port().SetFaults(faults);
    EXPECT_EQ(mouse_->SendShootData(), kResultDeviceBusy);
    EXPECT_FALSE(sim_->Firmware().TransferOpen());  // the bracket is closed all the same
}

TEST_P(MouseOnSim, NoFiringBlockIsSentToAMouseOutOfReach) {
    // Patterns are restored so there is a block to send; the link is then marked as not opened.
    ShootEditor(mouse_->ProfileFolder(), DefaultDataFolder()).RestoreUnreadablePatterns();
    mouse_->CommandLink().SetOpened(false);
    EXPECT_EQ(mouse_->SendShootData(), kResultNoReply);
    EXPECT_TRUE(Port().ReceivedFrames().empty());
}

// Runs each MouseOnSim test twice, once per connection, with a Cable or Receiver name suffix.
INSTANTIATE_TEST_SUITE_P(Connections, MouseOnSim,
                         testing::Values(kConnectionCable, kConnectionReceiver), [](const auto& p) {
                             return p.param == kConnectionReceiver ? "Receiver" : "Cable";
                         });

// The receiver is plugged but the mouse's radio is out of reach, so edits must reach the profile
// file and no frame may reach the mouse.
TEST(MouseReceiver, UnreachableMouseKeepsEditsInTheProfileOnly) {
    const TempDir dir("r730-mouse");
    const char* folder = dir.Path().c_str();
    setenv("XDG_DATA_HOME", folder, 1);
    {
        SimulatedDevice sim(SimKind::Mouse, {});
        SimulatedReceiver receiver(sim);
        ASSERT_TRUE(receiver.Plug());
        CZentrelMouseDevice mouse;
        mouse.SetFolderName("mouse");
        mouse.SetLibraryName("ozmar_light");
        DeviceLink& link = mouse.CommandLink();
        ASSERT_TRUE(link.ReceiverInterface().Open(receiver.Connection().CommandPath(), true, true,
                                                  true, false));
        link.SetOpened(true);
        link.SetConnection(kConnectionReceiver);
        mouse.LoadSelectedProfile();
        // The radio goes out of reach only after the profile has loaded.
        sim.SetRadioReachable(false);
        // The firmware's frame count is taken here so the test can show that no later frame
        // arrived.
        const int before = sim.Firmware().Stats().frames;
        const MouseCommit c = mouse.SetReportRate(2);
        EXPECT_EQ(c.saved, 0);
        EXPECT_EQ(c.sent, kResultNoReply);
        // Out of reach, the key data ends at once as "nothing to show".
        MakeMacros(mouse.ProfileFolder(), {2});
        // The key data ends at once with r 0, and its key table result is not kResultOk.
        const KeyDataResult data = mouse.SendKeyData();
        EXPECT_EQ(data.r, 0);
        EXPECT_NE(data.keyTable, kResultOk);
        EXPECT_EQ(sim.Firmware().Stats().frames, before);  // nothing reached the mouse
        EXPECT_EQ(CJsonFileUtil::ReadJsonFile(
                      mouse.Profile().GetProfilePath())["Device"][0]["ReportStages"]["StageActive"]
                      .asInt(),
                  2);
    }
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
