// The firing patterns of the mouse's four guns: the editor's model over the
// pattern files, and the block the simulated mouse decodes from them.
#include "devices/shoot_editor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>

#include "devices/macro_block.h"
#include "profiles/data_folders.h"
#include "profiles/file_io.h"
#include "profiles/json_file_util.h"
#include "sim/sim_blocks.h"
#include "tests/temp_dir.h"

namespace {

// Builds one event object with the four keys that a pattern file's "Events" entries hold.
Json::Value Event(int type, int button, const char* action, int delay) {
    Json::Value e(Json::objectValue);
    e["Type"] = type;
    e["Button"] = button;
    e["Action"] = action;
    e["Delay"] = delay;
    return e;
}

// Reads a file into a string for byte-for-byte comparison of pattern files.
std::string Read(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

// The shipped defaults copied into a fresh data folder.
class ShootFiles : public testing::Test {
  protected:
    // The fresh folder has no patterns, and the defaults exist, so every gun should be restored. A
    // result of 0 means none was left unreadable.
    void SetUp() override { ASSERT_EQ(editor_.RestoreUnreadablePatterns(), 0); }
    // The trailing slash lets the editor and the tests append file names directly.
    std::string Folder() const { return folder_.Path() + "/"; }
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = Folder() + name;
        EXPECT_EQ(WriteFileAtomically(path, text), 0);
        return path;
    }

    // Must be declared before editor_: members are built in declaration order, and editor_'s
    // initialiser calls Folder().
    TempDir folder_{"r730-shoot"};
    ShootEditor editor_{Folder(), DefaultDataFolder()};
};

// Each shipped default must pass the same check that Import applies.
TEST(ShootPattern, ShippedDefaultsAreFullPatterns) {
    for (int gun = 0; gun < kShootGuns; ++gun) {
        const std::string path = DefaultDataFolder() + PatternFileName(gun);
        std::string reason;
        EXPECT_TRUE(CheckPatternDocument(CJsonFileUtil::ReadJsonFile(path), reason))
            << path << ": " << reason;
        // A recoil compensation: the cursor is pulled down over the burst.
        const std::vector<PathPoint> curve =
            RecoilPath(CJsonFileUtil::ReadJsonFile(path)["Events"]);
        // 31 points: the start at {0, 0} plus one point after each of the 30 shots.
        ASSERT_EQ(curve.size(), 31u);
        EXPECT_GT(curve.back().y, 60) << gun;
    }
}

// Shot 0 moves left 3 and down 7, giving {-3, 7}. Shot 1 moves right 2 and up 1, giving {-3 + 2, 7
// − 1} = {-1, 6}.
TEST(ShootPattern, RecoilPathAddsTheMovesOfEachShot) {
    Json::Value events;
    SetShot(events, 0, {3, true, 7, false, 90});
    SetShot(events, 1, {2, false, 1, true, 90});
    const std::vector<PathPoint> path = RecoilPath(events);
    ASSERT_EQ(path.size(), 31u);
    EXPECT_EQ(path[0], (PathPoint{0, 0}));
    EXPECT_EQ(path[1], (PathPoint{-3, 7}));
    EXPECT_EQ(path[2], (PathPoint{-1, 6}));
    EXPECT_EQ(path[30], path[2]);  // the shots the array lacks do not move
    // A hand-edited file of anything at all draws without a fault.
    Json::Value odd(Json::arrayValue);
    odd.append(1);
    odd.append(Json::Value(Json::arrayValue));
    odd.append("text");
    // Entries that are not event objects add no movement, so the path stays at the origin.
    EXPECT_EQ(RecoilPath(odd).back(), (PathPoint{0, 0}));
}

// Guns are held to 0-3 and shots to 0-29; shots are numbered from 0 in code and from 1 for the
// user.
TEST_F(ShootFiles, GunAndShotStayInTheirRanges) {
    const struct {
        int gun, shot;
        bool next, previous;
        int wantGun, wantShot;
    } cases[] = {
        {0, 29, true, false, 0, 29},  // next on shot 30 stays on 30
        {0, 0, false, true, 0, 0},    // previous on shot 1 stays on 1
        {2, 4, true, false, 2, 5},    {3, 5, false, true, 3, 4},
        {7, 40, false, false, 3, 29}, {-1, -3, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Gun and shot are clamped separately. {7, 40} becomes gun 3, shot 29, and {-1, -3}
        // becomes gun 0, shot 0.
        editor_.SelectGun(c.gun);
        editor_.SelectShot(c.shot);
        if (c.next)
            editor_.NextShot();
        if (c.previous)
            editor_.PreviousShot();
        EXPECT_EQ(editor_.Gun(), c.wantGun) << c.gun << " " << c.shot;
        EXPECT_EQ(editor_.CurrentShot(), c.wantShot) << c.gun << " " << c.shot;
    }
}

// Each shot owns six consecutive events of the 180 (30 × 6), so shot 1 is events 6 to 11.
TEST_F(ShootFiles, WritingAShotSetsItsSixEventsOnly) {
    editor_.SelectGun(1);
    editor_.SelectShot(1);  // shown as shot 2
    const Json::Value before = editor_.Events(1);
    const Shot shot{3, true, 7, false, 90};  // left 3, down 7, 90 ms
    ASSERT_EQ(editor_.WriteShot(shot), 0);
    const Json::Value after = editor_.Events(1);
    ASSERT_EQ(after.size(), 180u);
    // The horizontal distance 3 lands in the third event's Button, and the vertical 7, with the 90
    // ms delay, lands in the fourth event.
    const Json::Value want[] = {Event(1, 1, "down", 10), Event(1, 1, "up", 0),
                                Event(4, 3, "down", 5),  Event(5, 7, "up", 90),
                                Event(4, 0, "down", 0),  Event(5, 0, "up", 0)};
    for (Json::ArrayIndex i = 0; i < 180; ++i) {
        if (i >= 6 && i < 12)
            EXPECT_EQ(after[i], want[i - 6]) << i;
        else
            EXPECT_EQ(after[i], before[i]) << i;
    }
    EXPECT_EQ(editor_.ReadShot(), shot);
    // Writing to gun 1 must leave gun 0 equal to its shipped default.
    EXPECT_EQ(editor_.Events(0), CJsonFileUtil::ReadJsonFile(editor_.DefaultPath(0))["Events"]);
}

TEST_F(ShootFiles, ValuesTheEventsCannotHoldAreRefused) {
    const std::string before = Read(editor_.PatternPath(0));
    // Distances must fit 0-255 and delays 0-65535. These four shots each break one limit: 256, −1,
    // 65536 and −2.
    for (const Shot& shot : {Shot{256, false, 0, false, 0}, Shot{0, false, -1, false, 0},
                             Shot{0, false, 0, false, 65536}, Shot{-2, true, 0, true, 10}})
        EXPECT_EQ(editor_.WriteShot(shot), EINVAL);
    // A refused write must leave the file byte for byte as it was.
    EXPECT_EQ(Read(editor_.PatternPath(0)), before);
    // The largest values are accepted and read back unchanged.
    EXPECT_EQ(editor_.WriteShot({255, true, 255, true, 65535}), 0);
    EXPECT_EQ(editor_.ReadShot(), (Shot{255, true, 255, true, 65535}));
}

TEST_F(ShootFiles, AGunWithoutAFileGetsFullShotsWhenWritten) {
    // The defaults folder does not exist, so nothing can be restored.
    ShootEditor bare(Folder(), Folder() + "none/");  // no defaults either
    ASSERT_EQ(unlink(bare.PatternPath(3).c_str()), 0);
    // Gun 3 has no file and no default, so one pattern stays unrestored.
    EXPECT_EQ(bare.RestoreUnreadablePatterns(), 1);
    bare.SelectGun(3);
    bare.SelectShot(4);
    EXPECT_EQ(bare.ReadShot(), Shot{});
    ASSERT_EQ(bare.WriteShot({1, false, 2, false, 50}), 0);
    const Json::Value events = bare.Events(3);
    // Writing shot 4 fills shots 0 to 4, which is 5 × 6 = 30 events.
    ASSERT_EQ(events.size(), 30u);  // shots 0-4, no gap
    EXPECT_EQ(events[0], Event(1, 1, "down", 10));
    // Event 27 is shot 4's fourth event (4 × 6 + 3): the vertical move 2 with the 50 ms delay.
    EXPECT_EQ(events[27], Event(5, 2, "up", 50));
}

TEST_F(ShootFiles, UnreadablePatternsAreReplacedByTheirDefaults) {
    // Gun 1 gets text that cannot be parsed, and gun 2 loses its file. Gun 0 is edited so that it
    // differs from its default.
    Write(PatternFileName(1), "{ not json");
    ASSERT_EQ(unlink(editor_.PatternPath(2).c_str()), 0);
    editor_.SelectGun(0);
    ASSERT_EQ(editor_.WriteShot({9, false, 9, false, 9}), 0);
    const std::string edited = Read(editor_.PatternPath(0));
    // Both broken guns have defaults to copy from, so the count of those left unreadable is 0.
    EXPECT_EQ(editor_.RestoreUnreadablePatterns(), 0);
    EXPECT_EQ(Read(editor_.PatternPath(0)), edited);  // readable: kept
    for (int gun : {1, 2})
        EXPECT_EQ(Read(editor_.PatternPath(gun)), Read(editor_.DefaultPath(gun))) << gun;
}

TEST_F(ShootFiles, ResetImportAndExportCopyWholeFiles) {
    editor_.SelectGun(2);
    ASSERT_EQ(editor_.WriteShot({1, true, 1, true, 1}), 0);
    const std::string exported = Folder() + "out.shoot";
    ASSERT_EQ(editor_.Export(exported), 0);
    EXPECT_EQ(Read(exported), Read(editor_.PatternPath(2)));
    // Reset copies the whole default file back over gun 2's pattern.
    ASSERT_EQ(editor_.ResetGun(), 0);
    EXPECT_EQ(Read(editor_.PatternPath(2)), Read(editor_.DefaultPath(2)));

    std::string reason;
    editor_.SelectGun(3);
    ASSERT_EQ(editor_.Import(exported, reason), 0) << reason;
    EXPECT_EQ(Read(editor_.PatternPath(3)), Read(exported));  // byte for byte
    editor_.SelectShot(0);
    // The imported file carries gun 2's edited shot 0 over to gun 3.
    EXPECT_EQ(ShotOf(editor_.Events(3), 0), (Shot{1, true, 1, true, 1}));

    ShootEditor noDefaults(Folder(), Folder() + "none/");
    const std::string kept = Read(noDefaults.PatternPath(0));
    // Without a default file, reset fails with ENOENT and keeps the current pattern.
    EXPECT_EQ(noDefaults.ResetGun(), ENOENT);
    EXPECT_EQ(Read(noDefaults.PatternPath(0)), kept);
    EXPECT_EQ(editor_.Export(Folder() + "no/such/folder/x.shoot"), ENOENT);
}

// A file that is no pattern would reach the mouse as it is: it is refused and
// the gun keeps its pattern.
TEST_F(ShootFiles, AnImportThatIsNoPatternIsRefused) {
    // Each case spoils one part of a valid default, so the reason it reports comes from that part
    // alone.
    const Json::Value good = CJsonFileUtil::ReadJsonFile(editor_.DefaultPath(0));
    auto spoiled = [&](const std::function<void(Json::Value&)>& spoil) {
        Json::Value d = good;
        spoil(d);
        return CJsonFileUtil::StyledText(d);
    };
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not json", "{\"Events\": [", "not a JSON document"},
        {"macro file", "{\"Events\": []}", "0 events, not the 180"},
        {"short", spoiled([](Json::Value& d) { d["Events"].resize(174); }), "174 events"},
        {"long", spoiled([](Json::Value& d) { d["Events"].append(d["Events"][0]); }),
         "181 events, more than 180"},
        {"distance", spoiled([](Json::Value& d) { d["Events"][8]["Button"] = 300; }),
         "event 8: \"Button\""},
        {"delay", spoiled([](Json::Value& d) { d["Events"][9]["Delay"] = "-5"; }),
         "event 9: \"Delay\""},
        {"moves", spoiled([](Json::Value& d) { d["Events"][15]["Type"] = 10; }),
         "shot 2: events 14-17"},
    };
    editor_.SelectGun(1);
    const std::string before = Read(editor_.PatternPath(1));
    for (const auto& c : cases) {
        std::string reason;
        // Every case writes over the same in.shoot, so each import sees only its own text.
        EXPECT_EQ(editor_.Import(Write("in.shoot", c.text), reason), EINVAL) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        // After every refusal, gun 1's file must be unchanged.
        EXPECT_EQ(Read(editor_.PatternPath(1)), before) << c.name;
    }
    std::string reason;
    // A missing import file gives ENOENT rather than EINVAL, and the gun again keeps its pattern.
    EXPECT_EQ(editor_.Import(Folder() + "absent.shoot", reason), ENOENT);
    EXPECT_EQ(Read(editor_.PatternPath(1)), before);
}

TEST_F(ShootFiles, TheBlockHoldsTheFourPatternsInGunOrder) {
    editor_.SelectGun(3);
    editor_.SelectShot(29);
    ASSERT_EQ(editor_.WriteShot({4, true, 200, true, 1234}), 0);
    const std::vector<uint8_t> block = EncodeShootBlock(Folder());
    // Each gun's record is 180 events × 4 bytes = 720 bytes.
    ASSERT_EQ(block.size(), 2920u);  // 16 + 8 + 16 + 4 × 720
    EXPECT_EQ(block[0], 0xAA);
    EXPECT_EQ(block[1], 0x55);
    // Bytes 2 and 3 hold the whole block length, low byte first.
    EXPECT_EQ(block[2] | block[3] << 8, 2920);
    // The decoder is told to expect four records, one per gun.
    const SimDecodedBlock decoded = DecodeEventBlock(block.data(), block.size(), 4);
    ASSERT_TRUE(decoded.valid) << decoded.error;
    for (int gun = 0; gun < kShootGuns; ++gun) {
        const Json::Value events = editor_.Events(gun);
        const std::vector<SimEvent>& record = decoded.records[static_cast<size_t>(gun)];
        ASSERT_EQ(record.size(), 180u);
        for (Json::ArrayIndex e = 0; e < 180; ++e) {
            const BlockEvent want = DeviceEvent(events[e]);
            EXPECT_EQ(record[e], (SimEvent{want.delay, want.code, want.button})) << gun << " " << e;
        }
    }
    // Shot 29 is events 174 to 179, and its fourth event, index 177, carries the vertical move.
    const SimEvent last = decoded.records[3][179 - 2];  // shot 29's vertical move
    // The delay 1234 and distance 200 come from the shot written to gun 3's last shot.
    EXPECT_EQ(last, (SimEvent{1234, 0x85, 200}));

    // A gun without a file is a record without events.
    ASSERT_EQ(unlink(editor_.PatternPath(1).c_str()), 0);
    // 4 × 540 = 2160 = 3 × 720, which is exactly one gun's 720 bytes fewer.
    EXPECT_EQ(EncodeShootBlock(Folder()).size(), 16u + 8 + 16 + 4 * 540);
}

}  // namespace
