// The mouse's button map: which key slot is whose, learned from the factory
// functions and kept in a file so that a reprogrammed slot stays its button's.
#include "devices/button_slot_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "devices/zentrel_mouse_device.h"
#include "link/result_codes.h"
#include "profiles/json_file_util.h"
#include "sim/sim_device.h"
#include "tests/devices/shuffled_key_table.h"
#include "tests/devices/test_mouse.h"

namespace {

using Triple = std::array<uint8_t, 3>;

constexpr Triple kMute = {0x30, 0xE2, 0x00};
constexpr Triple kPlay = {0x30, 0xCD, 0x00};
constexpr Triple kMiddle = {0x10, 0x04, 0x00};
constexpr Triple kBack = {0x10, 0x08, 0x00};

uint32_t Packed(const Triple& t) {
    return uint32_t{t[0]} << 16 | uint32_t{t[1]} << 8 | t[2];
}

std::vector<KeyEntry> FactoryKeys() {
    std::vector<KeyEntry> keys;
    for (size_t b = 0; b < kMouseButtons; ++b) {
        const auto index = static_cast<uint16_t>(b);
        const KeyAssignment factory =
            KeyAssignment::FromPacked(index, Packed(ButtonFactoryFunction(b)));
        keys.push_back({factory, factory});
    }
    return keys;
}

ButtonSlots Shuffled() {
    ButtonSlots map;
    std::copy(kShuffledButtonSlots.begin(), kShuffledButtonSlots.end(), map.begin());
    return map;
}

// The shuffled table with some slots holding other functions.
std::vector<uint8_t> TableWith(const std::map<size_t, Triple>& changes) {
    std::vector<uint8_t> table = ShuffledKeyTableArea();
    for (const auto& [slot, bytes] : changes)
        std::copy(bytes.begin(), bytes.end(), table.begin() + slot * 3);
    return table;
}

TEST(ButtonSlots, WithNothingLearnedTheFactoryFunctionsPlaceTheButtons) {
    const std::vector<KeyEntry> keys = FactoryKeys();
    EXPECT_EQ(BuildButtonSlots(ShuffledKeyTableArea(), kShuffledSlots, NoButtonSlots(), keys, 0),
              Shuffled());

    // Middle's first copy gone: the second copy; back gone: no slot, not a guess.
    ButtonSlots expected = Shuffled();
    expected[2] = 12;
    expected[4] = kNoSlot;
    EXPECT_EQ(BuildButtonSlots(TableWith({{9, kMute}, {6, kPlay}}), kShuffledSlots, NoButtonSlots(),
                               keys, 0),
              expected);
    // Slots beyond the mouse's count are not looked at.
    expected = Shuffled();
    expected[6] = kNoSlot;  // DPI down sits in slot 11
    expected[9] = kNoSlot;  // DPI shift in slot 10
    EXPECT_EQ(BuildButtonSlots(ShuffledKeyTableArea(), 10, NoButtonSlots(), keys, 0), expected);
}

// Buttons 2 (slot 9) and 4 (slot 6) given other functions, the slots holding
// them: what the map makes of the learned slots.
TEST(ButtonSlots, LearnedSlotsAreKeptWhileTheyAreConsistent) {
    const struct {
        const char* what;
        Triple given2, given4;  // the functions the profile gives buttons 2 and 4
        Triple slot9, slot6;    // what the mouse's slots 9 and 6 hold
        ButtonSlots learned;
        ButtonSlots expected;
    } cases[] = {
        {"functions not factory ones: learned slots kept", kPlay, kMute, kPlay, kMute, Shuffled(),
         Shuffled()},
        // Every factory function shows (the second middle), yet slot 9 is
        // still button 2's.
        {"a second middle does not take button 2", kMute, kBack, kMute, kBack, Shuffled(),
         Shuffled()},
        {"each other's factory functions, as given: kept", kBack, kMiddle, kBack, kMiddle,
         Shuffled(), Shuffled()},
        // The profile was reset but the mouse was not: the slots keep theirs.
        {"not what was given, not factory ones: kept", kMiddle, kBack, kPlay, kMute, Shuffled(),
         Shuffled()},
        // Every factory function shows, but in slots the learned map gives
        // to other buttons, and not because the profile gave them: the
        // table is read again.
        {"a factory table laid out otherwise: rebuilt", kMiddle, kBack, kMiddle, kBack,
         [] {
             ButtonSlots m = Shuffled();
             std::swap(m[2], m[4]);
             return m;
         }(),
         Shuffled()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KeyEntry> keys = FactoryKeys();
        keys[2].current = KeyAssignment::FromPacked(2, Packed(c.given2));
        keys[4].current = KeyAssignment::FromPacked(4, Packed(c.given4));
        const std::vector<uint8_t> table = TableWith({{9, c.slot9}, {6, c.slot6}});
        EXPECT_EQ(BuildButtonSlots(table, kShuffledSlots, c.learned, keys, 0), c.expected);
    }
}

TEST(ButtonSlots, InconsistentLearnedSlotsAreNotTrusted) {
    const std::vector<uint8_t> table = TableWith({{9, kMute}, {6, kPlay}});
    std::vector<KeyEntry> keys = FactoryKeys();
    keys[2].current = KeyAssignment::FromPacked(2, Packed(kMute));
    keys[4].current = KeyAssignment::FromPacked(4, Packed(kPlay));
    ButtonSlots fallback = Shuffled();  // what the factory functions alone say
    fallback[2] = 12;
    fallback[4] = kNoSlot;

    ButtonSlots beyond = Shuffled();
    beyond[2] = 14;  // the mouse has 14 slots
    beyond[4] = 169;
    EXPECT_EQ(BuildButtonSlots(table, kShuffledSlots, beyond, keys, 0), fallback);

    ButtonSlots twice = Shuffled();
    twice[4] = 9;  // buttons 2 and 4 both claim slot 9: neither is trusted
    EXPECT_EQ(BuildButtonSlots(table, kShuffledSlots, twice, keys, 0), fallback);

    // A learned slot of another button is taken by it before any factory
    // function is looked for: button 2 cannot take slot 12 from button 3.
    ButtonSlots moved = Shuffled();
    moved[3] = 12;
    moved[2] = kNoSlot;
    EXPECT_EQ(BuildButtonSlots(table, kShuffledSlots, moved, keys, 0), moved);
}

// ---- the map file ----

class ButtonSlotFile : public testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/r730-slots-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/" + ButtonSlotFileName(0x1234, 0xABCD, 0x3104);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    std::string folder_;
    std::string path_;
};

TEST_F(ButtonSlotFile, KeptWholeAndReadBack) {
    EXPECT_EQ(ButtonSlotFileName(0x1234, 0xABCD, 0x3104), "ButtonSlots_1234_ABCD_3104.json");
    EXPECT_EQ(LoadButtonSlots(path_), NoButtonSlots());  // no file yet
    ButtonSlots map = Shuffled();
    map[9] = kNoSlot;
    ASSERT_EQ(SaveButtonSlots(path_, map), 0);
    EXPECT_EQ(LoadButtonSlots(path_), map);
    EXPECT_TRUE(CJsonFileUtil::ReadJsonFile(path_)["slots"][9].isNull());
    EXPECT_EQ(SaveButtonSlots(folder_ + "/missing/x.json", map), ENOENT);
}

TEST_F(ButtonSlotFile, DamagedFilesAreUnknown) {
    const ButtonSlots none = NoButtonSlots();
    ButtonSlots partly = none;
    partly[0] = 0;
    partly[10] = 169;
    const struct {
        std::string text;
        ButtonSlots expected;
    } cases[] = {
        {"", none},
        {"{\"slots\": [0, 1, 2", none},
        {"[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]", none},
        {R"({"slots": 5})", none},
        {R"({"slots": [0, 1, 2]})", none},
        {R"({"slots": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]})", none},
        {std::string(100000, '[') + std::string(100000, ']'), none},
        {R"({"slots": [0, -1, "3", 170, 255, 1e30, 3.5, true, null, {"a": 1}, 169]})", partly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        Write(path_, c.text);
        EXPECT_EQ(LoadButtonSlots(path_), c.expected);
    }
    std::filesystem::remove(path_);
    std::filesystem::create_directory(path_);
    EXPECT_EQ(LoadButtonSlots(path_), none);
    EXPECT_NE(SaveButtonSlots(path_, Shuffled()), 0);
}

TEST_F(ButtonSlotFile, ALinkIsNeitherFollowedNorWrittenThrough) {
    const std::string outside = folder_ + "/outside.json";
    Write(outside, R"({"slots": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]})");
    std::filesystem::create_symlink(outside, path_);
    EXPECT_EQ(LoadButtonSlots(path_), NoButtonSlots());
    ASSERT_EQ(SaveButtonSlots(path_, Shuffled()), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(LoadButtonSlots(path_), Shuffled());
    EXPECT_EQ(CJsonFileUtil::ReadFileText(outside),
              R"({"slots": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]})");
}

// ---- the mouse object on a simulated mouse with the shuffled table ----

class ShuffledMouse : public testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/r730-shuffled-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        setenv("XDG_DATA_HOME", folder, 1);
        sim_ = std::make_unique<SimulatedDevice>(SimKind::Mouse, SimOptions{});
        SimMemory m = sim_->Firmware().Memory();
        m.info[5] = kShuffledSlots;
        m.keyTable = ShuffledKeyTableArea();
        sim_->Firmware().SetMemory(m);
        ASSERT_TRUE(sim_->PlugCable());
    }
    void TearDown() override {
        mouse_.reset();
        sim_.reset();
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(folder_);
    }
    // A new mouse object, as a new run of the program makes it, read.
    CZentrelMouseDevice& Read() {
        mouse_.reset();
        mouse_ = std::make_unique<CZentrelMouseDevice>();
        SetUpTestMouse(*mouse_);
        DeviceLink& link = mouse_->CommandLink();
        {
            std::lock_guard io(link.IoLock());
            EXPECT_TRUE(
                link.WiredInterface().Open(sim_->Cable().CommandPath(), true, true, true, false));
            link.SetOpened(true);
            link.SetConnection(kConnectionCable);
        }
        EXPECT_EQ(mouse_->ReadMouse(), kResultOk);
        mouse_->StopLightingThread();
        return *mouse_;
    }
    void Assign(size_t button, const Triple& function) {
        ASSERT_EQ(
            mouse_->StoreKeyAssignment(button, KeyAssignment::FromPacked(0, Packed(function))), 0);
        ASSERT_EQ(mouse_->SendKeyAssignments(), kResultOk);
    }
    // The mouse's key table: the shuffled one with these slots changed.
    void ExpectTable(const std::map<size_t, Triple>& changes) {
        const std::vector<uint8_t>& table = sim_->Firmware().Memory().keyTable;
        EXPECT_EQ(table, TableWith(changes));
    }

    std::string folder_;
    std::unique_ptr<SimulatedDevice> sim_;
    std::unique_ptr<CZentrelMouseDevice> mouse_;
};

TEST_F(ShuffledMouse, TheLearnedMapIsUsedWhenTheFactoryFunctionsAreGone) {
    EXPECT_EQ(Read().ButtonMap(), Shuffled());
    Assign(2, kMute);
    Read();
    Assign(4, kMute);
    Read();
    EXPECT_EQ(mouse_->ButtonMap(), Shuffled());
    Assign(2, kPlay);
    ExpectTable({{9, kPlay}, {6, kMute}});

    // The file lost: only the factory functions are left to go by, so button
    // 2 takes the second middle and button 4 has no slot.
    std::filesystem::remove(mouse_->ButtonMapPath());
    ButtonSlots fallback = Shuffled();
    fallback[2] = 12;
    fallback[4] = kNoSlot;
    EXPECT_EQ(Read().ButtonMap(), fallback);
}

TEST_F(ShuffledMouse, ADamagedOrUnfittingMapFileIsNotTrusted) {
    const std::string path = Read().ButtonMapPath();
    std::ofstream(path) << R"({"slots": [13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13]})";
    EXPECT_EQ(Read().ButtonMap(), Shuffled());
    EXPECT_EQ(LoadButtonSlots(path), Shuffled());  // written again

    // Buttons 2 and 4 swapped in the file of a mouse whose table shows every
    // factory function, and a profile that gave them nothing else.
    ButtonSlots swapped = Shuffled();
    std::swap(swapped[2], swapped[4]);
    ASSERT_EQ(SaveButtonSlots(path, swapped), 0);
    EXPECT_EQ(Read().ButtonMap(), Shuffled());
    Assign(4, kMute);
    ExpectTable({{6, kMute}});
}

TEST_F(ShuffledMouse, RestoringTheDefaultsWritesThemAtTheLearnedSlots) {
    Read();
    Assign(2, kMute);
    Assign(4, kPlay);
    Assign(3, kBack);  // button 4's factory function, in button 3's slot 8
    Read();
    ASSERT_EQ(mouse_->RestoreMouseDefaults(), 0);
    ASSERT_EQ(mouse_->SendKeyAssignments(), kResultOk);
    ExpectTable({});
    EXPECT_EQ(mouse_->ButtonMap(), Shuffled());
    std::filesystem::remove(mouse_->ButtonMapPath());  // the table alone gives the same map now
    EXPECT_EQ(Read().ButtonMap(), Shuffled());
}

}  // namespace
