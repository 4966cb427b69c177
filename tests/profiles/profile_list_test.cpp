/*
 * Drives ProfileList against real folders. Each test gets a device folder, plus a second scratch
 * folder holding its own default document. The tests load, add (new, copy, import), delete,
 * rename, reset and select profiles, then check both the in-memory names and the list file and
 * per-profile .Json documents on disk. They pin down the cap of kMaxProfiles entries,
 * case-insensitive name clashes, and a stored selection that can differ from the current index
 * after an add. They also require identifiers to be repaired into plain ones so that no tested
 * operation touches files outside the device folder, and they cover the free helpers for name
 * validity and uniqueness.
 */
#include "profiles/profile_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <string>
#include <vector>

#include "profiles/json_file_util.h"
#include "tests/profiles/profile_test_support.h"

using namespace profile_list;

namespace {

// A device folder and a default document of its own.
class ProfileListTest : public ::testing::Test {
  protected:
    // The default document holds DPI 800 and both custom equaliser members as plain strings, so
    // each test can tell default values from a profile's own. It lives in the outside folder and
    // so never appears in the device folder's listing.
    void SetUp() override {
        Json::Value def(Json::objectValue);
        def["Device"][0]["DPI"] = 800;
        def["Device"][0]["CustomEQNameInfo"] = "default names";
        def["Device"][0]["CustomEQHzValueInfo"] = "default curve";
        CJsonFileUtil::WriteJsonFile(defaultPath, def);
        list.SetProfilePaths(dir.Path(), defaultPath);
    }
    // ListFile reads the list file in the device folder; Document reads the profile file at
    // ProfilePath(index).
    Json::Value ListFile() const { return ParseFile(dir.File(kListFileName)); }
    Json::Value Document(int index) const { return ParseFile(list.ProfilePath(index)); }
    void WriteList(const Json::Value& entries, int select) {
        Json::Value root(Json::objectValue);
        root["profilelist"] = entries;
        root["profileselect"] = select;
        CJsonFileUtil::WriteJsonFile(dir.File(kListFileName), root);
    }
    // Builds a list entry carrying only a name and an id, with no document behind it unless a test
    // writes one.
    static Json::Value Entry(const std::string& name, const std::string& id) {
        Json::Value e(Json::objectValue);
        e["profilename"] = name;
        e["profileUUID"] = id;
        return e;
    }

    ScratchFolder dir;
    ScratchFolder outside;
    // Members are built in declaration order, so outside already exists when defaultPath is taken
    // from it.
    std::string defaultPath = outside.File("default.Json");
    ProfileList list;
};

// With no list file, loading creates a single entry Profile1, selects it, and writes its document
// from the default plus the entry's name and id.
TEST_F(ProfileListTest, FirstStartWritesProfile1FromDefaultDocument) {
    list.LoadProfileList();
    EXPECT_EQ(list.Names(), std::vector<std::string>{"Profile1"});
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(list.ProfileNameText(), "Profile1");
    const Json::Value file = ListFile();
    EXPECT_EQ(file["profileselect"].asInt(), 0);
    // The link fields are written with the spellings shown, profilelinkmame included.
    EXPECT_EQ(file["profilelist"][0]["profileislink"].asInt(), 0);
    EXPECT_EQ(file["profilelist"][0]["profilelinkmame"].asString(), "");
    const std::string id = file["profilelist"][0]["profileUUID"].asString();
    EXPECT_EQ(list.SelectedProfileId(), id);
    const Json::Value doc = Document(0);
    EXPECT_EQ(doc["profilename"].asString(), "Profile1");
    EXPECT_EQ(doc["profileUUID"].asString(), id);
    EXPECT_EQ(doc["Device"][0]["DPI"].asInt(), 800);
}

// NewProfile takes the lowest N not used by any name, compared without case, and writes "Profile1"
// for N=1 but "profileN" for larger N. For example, Profile1 and PROFILE3 give profile2.
TEST_F(ProfileListTest, NewProfileNamesAndStoredSelection) {
    struct Case {
        std::vector<std::string> existing;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{{"Profile1", "profile2"}, "profile3"},
                                           {{"PROFILE1"}, "profile2"},
                                           {{"Game"}, "Profile1"},
                                           {{"Profile1", "PROFILE3"}, "profile2"}}) {
        // Ids id0, id1, ... have no documents on disk; only the new profile's document is written.
        Json::Value entries(Json::arrayValue);
        for (size_t i = 0; i < c.existing.size(); ++i)
            entries.append(Entry(c.existing[i], "id" + std::to_string(i)));
        WriteList(entries, 0);
        list.LoadProfileList();
        ASSERT_EQ(list.NewProfile(), kAddDone);
        EXPECT_EQ(list.Names().back(), c.expected);
        const Json::Value file = ListFile();
        const int last = static_cast<int>(c.existing.size());
        EXPECT_EQ(file["profilelist"][last]["profilename"].asString(), c.expected);
        // The stored selection moves to the new entry while the in-memory current index stays 0.
        EXPECT_EQ(file["profileselect"].asInt(), last);  // stored, not made current
        EXPECT_EQ(list.CurrentIndex(), 0);
        EXPECT_EQ(Document(last)["profilename"].asString(), c.expected);
        EXPECT_EQ(Document(last)["Device"][0]["DPI"].asInt(), 800);
    }
}

// One profile from the first start plus 49 more reaches 50. The folder then holds 50 documents and
// the list file, which shows that each document got a distinct name.
TEST_F(ProfileListTest, FiftyFirstProfileRefusedWithoutWriting) {
    list.LoadProfileList();
    for (int i = 1; i < kMaxProfiles; ++i)
        ASSERT_EQ(list.NewProfile(), kAddDone);
    ASSERT_EQ(list.ProfileCount(), 50);
    // Fifty distinct documents, even when made within one millisecond.
    EXPECT_EQ(dir.Names().size(), 51u);
    // The list file bytes are captured so the later comparison proves the refused adds wrote
    // nothing.
    const std::string before = ReadBytes(dir.File(kListFileName));
    EXPECT_EQ(list.NewProfile(), kAddListFull);
    EXPECT_EQ(list.CopyProfile(), kAddListFull);
    const std::string source = outside.File("Game.json");
    WriteBytes(source, R"({"profilename":"x","profileUUID":"y"})");
    EXPECT_EQ(list.ImportProfile(source), kAddListFull);
    // A full list maps to the message key "message_text_32".
    EXPECT_EQ(MessageForAddResult(kAddListFull), "message_text_32");
    EXPECT_EQ(ReadBytes(dir.File(kListFileName)), before);
    EXPECT_EQ(dir.Names().size(), 51u);
}

// CopyProfile copies the current entry Game. "Game copy" clashes without case with "game COPY", so
// another " copy" is appended. The copy gets Game's document (DPI 1600) under a new id, and the
// stored selection stays 0.
TEST_F(ProfileListTest, CopyAppendsCopyWhileTakenAndCopiesDocument) {
    WriteList(
        [] {
            Json::Value e(Json::arrayValue);
            e.append(Entry("Game", "g"));
            e.append(Entry("game COPY", "gc"));
            return e;
        }(),
        0);
    Json::Value doc(Json::objectValue);
    doc["Device"][0]["DPI"] = 1600;
    CJsonFileUtil::WriteJsonFile(dir.File("g.Json"), doc);
    list.LoadProfileList();
    ASSERT_EQ(list.CopyProfile(), kAddDone);
    EXPECT_EQ(list.Names().back(), "Game copy copy");
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
    const Json::Value copy = Document(2);
    EXPECT_EQ(copy["Device"][0]["DPI"].asInt(), 1600);
    EXPECT_EQ(copy["profilename"].asString(), "Game copy copy");
    EXPECT_NE(copy["profileUUID"].asString(), "g");
}

// Import names the profile from the file title, not the profilename inside it. Clashes give
// Game(1) and then Game(1)(2). The source file is left byte-identical, and the "../../evil" id
// inside it is replaced by a plain one.
TEST_F(ProfileListTest, ImportUsesFileTitleWithAccumulatingSuffixes) {
    list.LoadProfileList();
    const std::string source = outside.File("Game.json");
    Json::Value doc(Json::objectValue);
    doc["profilename"] = "ignored";
    doc["profileUUID"] = "../../evil";
    doc["Device"][0]["DPI"] = 3200;
    CJsonFileUtil::WriteJsonFile(source, doc);
    const std::string sourceBytes = ReadBytes(source);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list.ImportProfile(source), kAddDone);
    EXPECT_EQ(list.Names(),
              (std::vector<std::string>{"Profile1", "Game", "Game(1)", "Game(1)(2)"}));
    EXPECT_EQ(ReadBytes(source), sourceBytes);
    const Json::Value imported = Document(3);
    EXPECT_EQ(imported["profilename"].asString(), "Game(1)(2)");
    EXPECT_TRUE(IsPlainProfileId(imported["profileUUID"].asString()));
    EXPECT_EQ(imported["Device"][0]["DPI"].asInt(), 3200);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
}

// Text that is not JSON, a top-level array, a document without a string profilename and a document
// without profileUUID are all refused as kImportNotAProfile.
TEST_F(ProfileListTest, ImportOfNonProfileFilesDoesNothing) {
    list.LoadProfileList();
    const std::string before = ReadBytes(dir.File(kListFileName));
    const std::vector<std::string> bad = {"not json", "[1,2]", R"({"profilename":"x"})",
                                          R"({"profileUUID":"x"})",
                                          R"({"profilename":null,"profileUUID":"x"})"};
    for (size_t i = 0; i < bad.size(); ++i) {
        const std::string path = outside.File("bad" + std::to_string(i) + ".json");
        WriteBytes(path, bad[i]);
        EXPECT_EQ(list.ImportProfile(path), kImportNotAProfile) << bad[i];
    }
    // Larger than any data file: refused from its size (a sparse file, so
    // reading it whole would take seconds).
    const std::string huge = outside.File("huge.json");
    WriteBytes(huge, R"({"profilename":"x","profileUUID":"y"})");
    // truncate extends the file to 4 GiB (4 << 30) without writing data, so only a size check can
    // refuse it quickly.
    ASSERT_EQ(truncate(huge.c_str(), 4LL << 30), 0);
    EXPECT_EQ(list.ImportProfile(huge), kImportNotAProfile);
    EXPECT_EQ(list.ImportProfile(outside.Path()), kImportNotAProfile);  // a folder
    EXPECT_EQ(ReadBytes(dir.File(kListFileName)), before);
    // Only the list file and Profile1's document remain in the folder.
    EXPECT_EQ(dir.Names().size(), 2u);
}

// Deleting the selected entry selects the one before it, or index 0 when the first entry was
// deleted: 0 keeps 0, 3 gives 2, 1 gives 0.
TEST_F(ProfileListTest, DeleteSelectsPreviousEntryAndRemovesDocument) {
    struct Case {
        int selected;
        int expectedSelect;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {3, 2}, {1, 0}}) {
        Json::Value entries(Json::arrayValue);
        for (int i = 0; i < 4; ++i) {
            entries.append(Entry("P" + std::to_string(i), "id" + std::to_string(i)));
            WriteBytes(dir.File("id" + std::to_string(i) + ".Json"),
                       "{\"n\":" + std::to_string(i) + "}");
        }
        WriteList(entries, c.selected);
        list.LoadProfileList();
        ASSERT_EQ(list.CurrentIndex(), c.selected);
        // DeleteProfile removes the entry from the list and renames its document with
        // kDeletedSuffix rather than erasing it.
        list.DeleteProfile();
        const Json::Value file = ListFile();
        EXPECT_EQ(file["profileselect"].asInt(), c.expectedSelect);
        EXPECT_EQ(list.CurrentIndex(), c.expectedSelect);
        ASSERT_EQ(file["profilelist"].size(), 3u);
        EXPECT_EQ(list.Names().size(), 3u);
        const std::string deleted = dir.File("id" + std::to_string(c.selected) + ".Json");
        EXPECT_FALSE(std::filesystem::exists(deleted));
        for (const auto& e : file["profilelist"])
            EXPECT_NE(e["profileUUID"].asString(), "id" + std::to_string(c.selected));
        // Kept aside, whole, until the application starts again.
        EXPECT_EQ(ReadBytes(deleted + kDeletedSuffix),
                  "{\"n\":" + std::to_string(c.selected) + "}");
        // This file is not a document name with kDeletedSuffix appended, so the sweep must leave
        // it alone.
        WriteBytes(dir.File("notes.Json.deleted.txt"), "x");
        // RemoveDeletedProfiles erases only the kept-aside documents, sparing other files and the
        // list.
        RemoveDeletedProfiles(dir.Path());
        EXPECT_FALSE(std::filesystem::exists(deleted + kDeletedSuffix));
        EXPECT_TRUE(std::filesystem::exists(dir.File("notes.Json.deleted.txt")));
        EXPECT_TRUE(std::filesystem::exists(dir.File(kListFileName)));
    }
}

// With a single profile, DeleteProfile leaves both the entry and its document in place.
TEST_F(ProfileListTest, DeleteKeepsTheLastProfile) {
    list.LoadProfileList();
    const std::string path = list.ProfilePath(0);
    list.DeleteProfile();
    EXPECT_EQ(list.ProfileCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
}

// SaveProfileName returns a message key ("" when the name is taken or nothing is done) and applies
// valid names to the list, the file and g.Json.
TEST_F(ProfileListTest, RenameCasesAndPageMessages) {
    WriteList(
        [] {
            Json::Value e(Json::arrayValue);
            e.append(Entry("Game", "g"));
            e.append(Entry("Work", "w"));
            return e;
        }(),
        0);
    WriteBytes(dir.File("g.Json"), R"({"profilename":"Game","profileUUID":"g","x":1})");
    list.LoadProfileList();
    struct Case {
        std::string text;
        int result;           // of RenameProfile; -1: not reached
        std::string message;  // of SaveProfileName
        std::string nameAfter;
    };
    // Sixteen bytes from eight two-byte characters, plus a string of eight CJK characters that
    // NameLength counts at two units each.
    const std::string twoByte8 = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
    const std::string cjk8 = "\u6e38\u620f\u914d\u7f6e\u6e38\u620f\u914d\u7f6e";
    // The cases cover the other entry's name in another case (message_text_5), blank
    // (message_text_25), a space or '=' (message_text_35), and more than sixteen units
    // (message_text_34). An empty string is ignored without a message.
    const std::vector<Case> cases = {
        {"WORK", kRenameTaken, "message_text_5", "Game"},
        {"GAME", kRenameDone, "", "GAME"},  // the current entry is skipped
        {"\t", kRenameBlank, "message_text_25", "GAME"},
        {"", -1, "", "GAME"},
        {"a b", -1, "message_text_35", "GAME"},
        {"a=b", -1, "message_text_35", "GAME"},
        {"abcdefghijklmnopq", -1, "message_text_34", "GAME"},
        {cjk8 + "x", -1, "message_text_34", "GAME"},
        {cjk8, kRenameDone, "", cjk8},
        {twoByte8, kRenameDone, "", twoByte8},
        {"abcdefghijklmnop", kRenameDone, "", "abcdefghijklmnop"},
    };
    // Each case sees the name left by the case before it, so "GAME" is what the refused names
    // leave in place.
    for (const Case& c : cases) {
        EXPECT_EQ(list.SaveProfileName(c.text), c.message) << c.text;
        EXPECT_EQ(list.Names()[0], c.nameAfter) << c.text;
        EXPECT_EQ(ListFile()["profilelist"][0]["profilename"].asString(), c.nameAfter);
        // RenameProfile runs after SaveProfileName on the same text, so for "GAME" it renames the
        // entry to its own name once more and still returns kRenameDone.
        if (c.result >= 0 && !c.text.empty()) {
            EXPECT_EQ(list.RenameProfile(c.text), c.result) << c.text;
        }
    }
    // Nine CJK characters at two units each give 18, one past the sixteen that cjk8 fills.
    EXPECT_EQ(NameLength(cjk8 + "\u6e38"), 18);
    // The identifier and file name stay; the document takes the new name.
    EXPECT_EQ(ListFile()["profilelist"][0]["profileUUID"].asString(), "g");
    // The profile's document takes the new name and keeps its other member x.
    const Json::Value doc = ParseFile(dir.File("g.Json"));
    EXPECT_EQ(doc["profilename"].asString(), "abcdefghijklmnop");
    EXPECT_EQ(doc["x"].asInt(), 1);
    EXPECT_EQ(list.ProfileNameText(), "abcdefghijklmnop");
}

// ResetProfile rebuilds the current document from the default while keeping its name and id. For
// the headset kind the document's own custom equaliser members are kept; for the mouse they come
// from the default too.
TEST_F(ProfileListTest, ResetKeepsCustomEqualiserOnlyForHeadset) {
    for (int kind : {kKindHeadset, kKindMouse}) {
        WriteList(
            [] {
                Json::Value e(Json::arrayValue);
                e.append(Entry("Mine", "m"));
                return e;
            }(),
            0);
        Json::Value doc(Json::objectValue);
        doc["Device"][0]["DPI"] = 100;
        doc["Device"][0]["CustomEQNameInfo"] = "my names";
        doc["Device"][0]["CustomEQHzValueInfo"][0] = 7;
        CJsonFileUtil::WriteJsonFile(dir.File("m.Json"), doc);
        // The list file and m.Json are rewritten on each pass, so the mouse pass starts from the
        // same document as the headset pass.
        list.SetDeviceKind(kind);
        list.LoadProfileList();
        list.ResetProfile();
        const Json::Value reset = ParseFile(dir.File("m.Json"));
        EXPECT_EQ(reset["profilename"].asString(), "Mine");
        EXPECT_EQ(reset["profileUUID"].asString(), "m");
        EXPECT_EQ(reset["Device"][0]["DPI"].asInt(), 800);
        if (kind == kKindHeadset) {
            EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"].asString(), "my names");
            EXPECT_EQ(reset["Device"][0]["CustomEQHzValueInfo"][0].asInt(), 7);
        } else {
            EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"].asString(), "default names");
            EXPECT_EQ(reset["Device"][0]["CustomEQHzValueInfo"].asString(), "default curve");
        }
    }
}

// A stored selection of 7, -1 or "x" falls outside two entries or is not a number, so index 0 is
// used and written back.
TEST_F(ProfileListTest, SelectOutsideListFallsBackToFirstEntry) {
    for (const Json::Value& select : {Json::Value(7), Json::Value(-1), Json::Value("x")}) {
        Json::Value root(Json::objectValue);
        root["profilelist"].append(Entry("A", "a"));
        root["profilelist"].append(Entry("B", "b"));
        root["profileselect"] = select;
        CJsonFileUtil::WriteJsonFile(dir.File(kListFileName), root);
        list.LoadProfileList();
        EXPECT_EQ(list.CurrentIndex(), 0);
        EXPECT_EQ(list.SelectedProfileId(), "a");
        EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
    }
}

// Entry 0 has a plain id. It is followed by six bad ids (a relative path out of the folder, "..",
// empty, one with an embedded NUL, an absolute path, and one with a backslash), a Twin reusing
// "good", and a number that is not an entry.
TEST_F(ProfileListTest, UnsafeIdentifiersAreRepairedNeverFollowed) {
    // Files just outside the device folder that a followed identifier would
    // read, overwrite or delete.
    const std::string victim = outside.File("victim.Json");
    WriteBytes(victim, R"({"secret":1})");
    WriteBytes(dir.File("victim.Json"), R"({"kept":1})");  // found safely by its last part
    // rel climbs one level and names the outside folder, so "rel/victim" would reach outside's
    // victim.Json if the id were followed as a path.
    const std::string rel = "../" + std::filesystem::path(outside.Path()).filename().string();
    const std::vector<std::string> bad = {
        rel + "/victim", "..", "", std::string("a\0b", 3), outside.Path() + "/victim", "a\\b"};
    Json::Value entries(Json::arrayValue);
    entries.append(Entry("Good", "good"));
    for (size_t i = 0; i < bad.size(); ++i)
        entries.append(Entry("Bad" + std::to_string(i), bad[i]));
    entries.append(Entry("Twin", "good"));  // shares the first entry's document
    entries.append(Json::Value(5));         // not an entry at all
    WriteList(entries, 1);
    WriteBytes(dir.File("good.Json"), R"({"g":1})");
    list.LoadProfileList();

    // Good, the six bad entries and Twin make eight; the number element is dropped.
    ASSERT_EQ(list.Names().size(), bad.size() + 2);
    const Json::Value file = ListFile();
    std::set<std::string> ids;
    for (const auto& e : file["profilelist"]) {
        const std::string id = e["profileUUID"].asString();
        EXPECT_TRUE(IsPlainProfileId(id)) << id;
        ids.insert(id);
    }
    // Eight distinct ids mean Twin was also given a new id instead of sharing "good".
    EXPECT_EQ(ids.size(), bad.size() + 2);
    EXPECT_EQ(file["profilelist"][0]["profileUUID"].asString(), "good");
    // The traversal entries took the document found inside the folder.
    EXPECT_EQ(Document(1)["kept"].asInt(), 1);
    // Entry 1 (rel/victim) took the folder's own victim.Json, and that document was given the
    // entry's name.
    EXPECT_EQ(Document(1)["profilename"].asString(), "Bad0");
    EXPECT_EQ(Document(2)["Device"][0]["DPI"].asInt(), 800);  // nothing found: default
    // Twin, at index bad.size()+1 (7), got a copy of good.Json.
    EXPECT_EQ(Document(static_cast<int>(bad.size()) + 1)["g"].asInt(), 1);

    // Every operation stays inside the folder.
    for (int i = 0; i < static_cast<int>(list.Names().size()); ++i) {
        // Select, reset and rename every entry, then delete five, checking that each operation
        // stays inside the folder.
        list.SelectProfile(i);
        list.ResetProfile();
        EXPECT_EQ(list.RenameProfile("R" + std::to_string(i)), kRenameDone);
    }
    for (int i = 0; i < 5; ++i)
        list.DeleteProfile();
    EXPECT_EQ(ReadBytes(victim), R"({"secret":1})");
    // The outside folder still holds only the default and the victim file, unchanged.
    EXPECT_EQ(outside.Names(), (std::vector<std::string>{"default.Json", "victim.Json"}));

    // A bad identifier written between operations is repaired on the next one.
    Json::Value later = ListFile();
    // A traversal id is written straight into the list file after loading, bypassing ProfileList.
    later["profilelist"][0]["profileUUID"] = rel + "/victim";
    CJsonFileUtil::WriteJsonFile(dir.File(kListFileName), later);
    // Selecting and resetting reread the list, so the bad id is replaced before the document is
    // touched.
    list.SelectProfile(0);
    list.ResetProfile();
    EXPECT_TRUE(IsPlainProfileId(list.SelectedProfileId()));
    EXPECT_EQ(ReadBytes(victim), R"({"secret":1})");
}

}  // namespace

namespace {

// ValidProfileName turns spaces, < > : " | ? and control characters into underscores, so tab and
// escape each become "_". It cuts names to sixteen units and turns a blank title into "Profile".
TEST(ProfileNames, ImportedNamesAreMadeValidAndUnique) {
    const struct {
        const char* title;
        const char* valid;
    } cases[] = {
        {"Game", "Game"},
        {"my game", "my_game"},
        {"a<b>c:d\"e|f?g", "a_b_c_d_e_f_g"},
        {"tab\there\x1b[0m", "tab_here_[0m"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6"
         "\x9c\xac\xe8\xaa\x9e",
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe6\x97\xa5\xe6"
         "\x9c\xac"},  // 2 units each
        {"   ", "Profile"},
        {"", "Profile"},
    };
    // Each valid name must also pass the length and character checks used elsewhere.
    for (const auto& c : cases) {
        const std::string valid = ValidProfileName(c.title);
        EXPECT_EQ(valid, c.valid) << c.title;
        EXPECT_LE(NameLength(valid), kMaxNameLength);
        EXPECT_FALSE(HasForbiddenCharacter(valid));
    }
    // isTaken compares exactly, so any case folding is left to the caller of UniqueProfileName.
    const std::vector<std::string> taken = {"game", "game(1)", "abcdefghijklmnop"};
    auto isTaken = [&](const std::string& n) {
        return std::find(taken.begin(), taken.end(), n) != taken.end();
    };
    EXPECT_EQ(UniqueProfileName("Other", isTaken), "Other");
    // Both game and game(1) are taken, so the suffix accumulates to game(1)(2).
    EXPECT_EQ(UniqueProfileName("game", isTaken), "game(1)(2)");
    // A full-length name is shortened to make room for the suffix: 13 letters plus "(1)" gives 16.
    EXPECT_EQ(UniqueProfileName("abcdefghijklmnop", isTaken), "abcdefghijklm(1)");
}

}  // namespace
