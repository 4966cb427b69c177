// The macro library files: names, rename refusals, save, import and export.
#include "profiles/macro_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "profiles/json_file_util.h"

namespace {

// Builds a list whose entries differ only by name; every entry carries the same id "id", so it
// suits only the naming helpers that look at names alone.
std::vector<MacroEntry> Named(std::initializer_list<const char*> names) {
    std::vector<MacroEntry> entries;
    for (const char* n : names)
        entries.push_back({n, "id"});
    return entries;
}

// Reads a whole file as raw bytes so import and export can be compared byte for byte; opening a
// path with no file yields an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Produces one event as styled JSON text, the form a MacroRow's event column holds; delay is a
// Json::Value so a test can pass it as either a string or a number.
std::string EventText(int type, int button, const char* action, const Json::Value& delay) {
    Json::Value e(Json::objectValue);
    e["Type"] = type;
    e["Button"] = button;
    e["Action"] = action;
    e["Delay"] = delay;
    return CJsonFileUtil::StyledText(e);
}

// Each file test gets a fresh folder made by mkdtemp and removed whole afterwards, so no test sees
// another test's macro.config or macro files.
class MacroLibraryFiles : public testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/r730-macros-XXXXXX";
        // mkdtemp replaces the XXXXXX tail in place; the assertion aborts SetUp so no test body
        // runs with folder_ unset.
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
};

// DefaultName takes the lowest free macro_N comparing without case: with macro_1 and macro_3 it
// gives macro_2, and adding MACRO_2 pushes it to macro_4. ImportName appends a further numbered
// suffix on each clash instead of replacing the last one, so Fire becomes Fire(2), then
// Fire(2)(3). SameName compares whole names, so macro_1 does not match macro_10.
TEST(MacroNames, DefaultAndImportNamesIgnoreCase) {
    EXPECT_EQ(CMacroLibrary::DefaultName({}), "macro_1");
    EXPECT_EQ(CMacroLibrary::DefaultName(Named({"macro_1", "macro_3"})), "macro_2");
    EXPECT_EQ(CMacroLibrary::DefaultName(Named({"macro_1", "macro_3", "MACRO_2"})), "macro_4");
    EXPECT_EQ(CMacroLibrary::ImportName("Fire", Named({"macro_1"})), "Fire");
    EXPECT_EQ(CMacroLibrary::ImportName("Fire", Named({"fire"})), "Fire(2)");
    EXPECT_EQ(CMacroLibrary::ImportName("Fire", Named({"fire", "FIRE(2)"})), "Fire(2)(3)");
    EXPECT_TRUE(CMacroLibrary::SameName("Ärger", "Ärger"));
    EXPECT_FALSE(CMacroLibrary::SameName("macro_1", "macro_10"));
}

// In every case here the result is a plain decimal string without leading zeros, and text with no
// digits at all gives "0".
TEST(MacroNames, DelayFieldBecomesDigits) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "0"},       {"300", "300"}, {"007", "7"},       {"000", "0"},
        {" 12ms", "12"}, {"abc", "0"},   {"65535", "65535"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMacroLibrary::NormaliseDelay(c.in), c.out) << '"' << c.in << '"';
}

// Walks one library through create, rename, save, reload and delete, checking both the in-memory
// entries and the macro.config index on disk.
TEST_F(MacroLibraryFiles, CreateRenameDeleteKeepTheIndexFile) {
    CMacroLibrary library(folder_);
    EXPECT_TRUE(library.Load().empty());  // no macro.config yet
    EXPECT_EQ(library.Create(), "macro_1");
    EXPECT_EQ(library.Create(), "macro_2");
    EXPECT_EQ(library.Create(), "macro_3");
    // Macros created back to back still get distinct ids.
    EXPECT_NE(library.Entries()[0].guid, library.Entries()[1].guid);
    EXPECT_FALSE(
        std::filesystem::exists(library.MacroFilePath(0)));  // no file before the first save

    // Index -1 and index 3 are both outside the three entries. "   " counts as blank just like "".
    // Renaming entry 0 to MACRO_1 is refused even though that is its own name in another case,
    // because the duplicate check does not skip the entry being renamed.
    struct Case {
        int index;
        const char* name;
        MacroRenameResult result;
    } cases[] = {
        {-1, "x", MacroRenameResult::kNoSelection},
        {3, "x", MacroRenameResult::kNoSelection},
        {0, "   ", MacroRenameResult::kBlank},
        {0, "", MacroRenameResult::kBlank},
        {0, "MACRO_1", MacroRenameResult::kDuplicate},
        {0, "Macro_2", MacroRenameResult::kDuplicate},
        {1, "Jump", MacroRenameResult::kRenamed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(library.Rename(c.index, c.name), c.result) << c.index << " " << c.name;

    // Only this save creates entry 0's file; entries 1 and 2 stay without files for the rest of
    // the test.
    std::vector<MacroRow> rows{{"5", EventText(10, 4, "down", "0")}};
    ASSERT_EQ(library.Save(0, rows), 0);
    const std::string firstFile = library.MacroFilePath(0);
    ASSERT_TRUE(std::filesystem::exists(firstFile));

    // A reloaded library sees the same list; deleting moves later macros down.
    CMacroLibrary reloaded(folder_);
    // The new object reads the index written by Create and Rename, so the rename to Jump was
    // persisted.
    ASSERT_EQ(reloaded.Load().size(), 3u);
    EXPECT_EQ(reloaded.Entries()[1].name, "Jump");
    const std::string thirdGuid = reloaded.Entries()[2].guid;
    // The first Delete(0) removes macro_1 and its file. The second removes Jump, which moved down
    // to index 0 and has no file, and it still succeeds. Index 5 is past the single remaining
    // entry, so that delete fails.
    EXPECT_TRUE(reloaded.Delete(0));
    EXPECT_FALSE(std::filesystem::exists(firstFile));
    EXPECT_TRUE(reloaded.Delete(0));  // its file never existed
    EXPECT_FALSE(reloaded.Delete(5));
    CMacroLibrary after(folder_);
    ASSERT_EQ(after.Load().size(), 1u);
    // After two deletes from the front, the former third entry sits at index 0 with its id
    // unchanged.
    EXPECT_EQ(after.Entries()[0].guid, thirdGuid);
    // Only macro_3 remains, so the lowest free number is 1 again and freed names are reused.
    EXPECT_EQ(after.Create(), "macro_1");
}

// Fifty entries is the cap. The 51st Create returns an empty name, and Import reports kLibraryFull
// even when handed a readable file; the reload shows nothing was added.
TEST_F(MacroLibraryFiles, CreateStopsAtFifty) {
    CMacroLibrary library(folder_);
    for (int i = 0; i < 50; ++i)
        ASSERT_FALSE(library.Create().empty()) << i;
    EXPECT_EQ(library.Create(), "");
    EXPECT_EQ(library.Import(folder_ + "/macro.config"), MacroImportResult::kLibraryFull);
    CMacroLibrary reloaded(folder_);
    EXPECT_EQ(reloaded.Load().size(), 50u);
}

// A macro.config that does not parse loads as an empty library, and ReadEvents on an index that
// does not exist returns no events instead of failing.
TEST_F(MacroLibraryFiles, UnreadableIndexIsAnEmptyLibrary) {
    std::ofstream(folder_ + "/macro.config") << "{ not json";
    CMacroLibrary library(folder_);
    EXPECT_TRUE(library.Load().empty());
    EXPECT_EQ(library.ReadEvents(0).size(), 0u);
}

// Save returns how many rows exceed 58 (59 rows give 1, 62 give 4) and writes no file in that
// case. It returns -1 for an index with no macro and 0 on success.
TEST_F(MacroLibraryFiles, SaveRefusesRowsBeyondFiftyEightAndNormalisesDelays) {
    CMacroLibrary library(folder_);
    library.Create();
    std::vector<MacroRow> rows(59, MacroRow{"1", EventText(10, 4, "down", "0")});
    EXPECT_EQ(library.Save(0, rows), 1);
    rows.resize(62);
    EXPECT_EQ(library.Save(0, rows), 4);
    EXPECT_FALSE(std::filesystem::exists(library.MacroFilePath(0)));
    rows.resize(58);
    EXPECT_EQ(library.Save(1, rows), -1);  // no such macro
    ASSERT_EQ(library.Save(0, rows), 0);
    EXPECT_EQ(library.ReadEvents(0).size(), 58u);

    // The "" and "0300" delays become "0" and "300". The row with empty event text ends the walk,
    // so the fourth row is never written and the file holds two events.
    rows = {{"", EventText(10, 4, "down", 0)},
            {"0300", EventText(1, 1, "up", "9")},
            {"20x", ""},  // no event: the walk ends here
            {"4", EventText(9, 2, "down", "0")}};
    ASSERT_EQ(library.Save(0, rows), 0);
    // The written document carries the entry's name and id alongside the events, plus a Version
    // member of 64.
    const Json::Value doc = CJsonFileUtil::ReadJsonFile(library.MacroFilePath(0));
    EXPECT_EQ(doc["MacroName"].asString(), "macro_1");
    EXPECT_EQ(doc["Guid"].asString(), library.Entries()[0].guid);
    EXPECT_EQ(doc["Version"].asInt(), 64);
    const Json::Value& events = doc["Events"];
    ASSERT_EQ(events.size(), 2u);
    // Delay is stored as a string even when the row's event text held the number 0.
    EXPECT_EQ(events[0]["Delay"], Json::Value("0"));
    EXPECT_EQ(events[1]["Delay"], Json::Value("300"));
    EXPECT_EQ(events[1]["Type"].asInt(), 1);
    EXPECT_EQ(events[1]["Action"].asString(), "up");
    // Save writes the normalised delay back into the caller's rows, both the delay column and the
    // Delay inside the event text.
    EXPECT_EQ(rows[0].delay, "0");
    EXPECT_EQ(rows[1].delay, "300");
    EXPECT_EQ(CJsonFileUtil::ParseJson(rows[1].event)["Delay"],
              Json::Value("300"));  // row data follows the file
}

// Import copies a .mac file unchanged into the library under a new id, names it from the file's
// stem, and Export copies those bytes back out.
TEST_F(MacroLibraryFiles, ImportCopiesBytesAndExportReturnsThem) {
    const std::string outside = folder_ + "/outside";
    std::filesystem::create_directory(outside);
    const std::string fire = outside + "/Fire.mac";
    const std::string text =
        "{\"Events\":[{\"Button\":4,\"Action\":\"down\",\"Type\":10,\"Delay\":\"300\"}]}\n";
    std::ofstream(fire, std::ios::binary) << text;

    CMacroLibrary library(folder_);
    library.Create();
    ASSERT_EQ(library.Rename(0, "fire"), MacroRenameResult::kRenamed);
    // The out-parameter receives the new entry's position: 1, after the one existing entry.
    int index = -1;
    ASSERT_EQ(library.Import(fire, &index), MacroImportResult::kImported);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(library.Import(fire), MacroImportResult::kImported);
    ASSERT_EQ(library.Entries().size(), 3u);
    // "fire" already exists, so the stem Fire clashes once for the first import and twice for the
    // second.
    EXPECT_EQ(library.Entries()[1].name, "Fire(2)");
    EXPECT_EQ(library.Entries()[2].name, "Fire(2)(3)");
    EXPECT_NE(library.Entries()[1].guid, library.Entries()[2].guid);
    // The stored file matches the source byte for byte, trailing newline included, yet ReadEvents
    // still parses its single event.
    EXPECT_EQ(FileBytes(library.MacroFilePath(1)), text);
    ASSERT_EQ(library.ReadEvents(1).size(), 1u);
    EXPECT_EQ(library.ReadEvents(1)[0]["Delay"].asString(), "300");

    // An empty path gives kNoPath and a path with no file gives kUnreadable; the reload still sees
    // three entries, so neither failure touched the index.
    EXPECT_EQ(library.Import(""), MacroImportResult::kNoPath);
    EXPECT_EQ(library.Import(outside + "/missing.mac"), MacroImportResult::kUnreadable);
    EXPECT_EQ(CMacroLibrary(folder_).Load().size(), 3u);

    const std::string exported = outside + "/copy.mac";
    // Exporting entry 2 reproduces the imported bytes exactly; entry 0 has no file, so its export
    // fails.
    ASSERT_TRUE(library.Export(2, exported));
    EXPECT_EQ(FileBytes(exported), text);
    EXPECT_FALSE(library.Export(0, exported));  // macro 0 was never saved
}

// macro.config is written by hand with ids that hold "..", an absolute path, a backslash or a
// non-text byte, plus one plain id, one number id and one entry that is not an object.
TEST_F(MacroLibraryFiles, HandEditedIdsNeverReachOutsideTheFolder) {
    // A file beside the device folder that the bad ids point at.
    const std::string inner = folder_ + "/device";
    std::filesystem::create_directory(inner);
    const std::string victim = folder_ + "/victim.mac";
    std::ofstream(victim)
        << R"({"Events": [{"Button": 4, "Action": "down", "Type": 10, "Delay": "1"}]})";
    std::ofstream(inner + "/macro.config") << R"({"MacroInfo": [
        {"MacroName": "up", "Guid": "../victim"},
        {"MacroName": "abs", "Guid": ")" << folder_
                                           << R"(/victim"},
        {"MacroName": "dots", "Guid": ".."},
        {"MacroName": "back", "Guid": "..\\victim"},
        {"MacroName": "fine", "Guid": "2025_01_02_09_05_03_007"},
        {"MacroName": "none", "Guid": 5},
        "not an object",
        {"MacroName": "bytes", "Guid": "a)" << '\xff'
                                           << R"("}]})";

    CMacroLibrary library(inner);
    ASSERT_EQ(library.Load().size(), 8u);
    // Five of the eight entries count as repaired, and RepairWriteFailed being false means the
    // mended index was written back.
    EXPECT_EQ(library.RepairedIds(), 5u);
    EXPECT_FALSE(library.RepairWriteFailed());
    // The first four ids were path-like. Each is now a plain id naming no file, so ReadEvents
    // finds nothing and victim.mac is never read.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(CMacroLibrary::IsPlainId(library.Entries()[i].guid))
            << library.Entries()[i].guid;
        EXPECT_EQ(library.ReadEvents(static_cast<int>(i)).size(), 0u);  // the victim is not read
    }
    EXPECT_EQ(library.Entries()[4].guid, "2025_01_02_09_05_03_007");
    EXPECT_EQ(library.Entries()[5].guid, "");  // an empty id stays: saving refuses it
    // A number id loads as an empty id, which gives an empty file path; Save refuses it with -1.
    EXPECT_EQ(library.MacroFilePath(5), "");
    std::vector<MacroRow> rows{{"1", EventText(1, 1, "up", "0")}};
    EXPECT_EQ(library.Save(5, rows), -1);
    // The mended index was written back: a reload sees the same fresh ids.
    CMacroLibrary reloaded(inner);
    reloaded.Load();
    // The reload sees the ids already repaired, so it counts none and matches the first library
    // entry for entry.
    EXPECT_EQ(reloaded.RepairedIds(), 0u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(reloaded.Entries()[i].guid, library.Entries()[i].guid) << i;

    ASSERT_EQ(library.Save(0, rows), 0);
    // rfind with position 0 tests for a prefix: the saved file lies under the device folder.
    EXPECT_EQ(library.MacroFilePath(0).rfind(inner + "/", 0), 0u);
    // Deleting from index 3 down keeps the lower indices stable; none of these deletes removes
    // victim.mac beside the folder.
    for (int i = 3; i >= 0; --i)
        EXPECT_TRUE(library.Delete(i));
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_FALSE(library.Export(0, folder_ + "/out.mac"));  // "fine" has no file
}

// Two entries share one id and so one file. Deleting the first leaves the file for the second, and
// only deleting the last user removes it.
TEST_F(MacroLibraryFiles, ADeletedEntryKeepsAFileAnotherEntryShares) {
    std::ofstream(folder_ + "/macro.config")
        << R"({"MacroInfo": [{"MacroName": "a", "Guid": "same"}, {"MacroName": "b", "Guid": "same"}]})";
    std::ofstream(folder_ + "/same.mac") << R"({"Events": []})";
    CMacroLibrary library(folder_);
    library.Load();
    ASSERT_TRUE(library.Delete(0));
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/same.mac"));
    ASSERT_TRUE(library.Delete(0));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/same.mac"));
}

// Accepted documents need an Events array of objects with Button an integer 0-255, Action "up" or
// "down", and Type 1-5, 9 or 10. Delay must be a digit-only string or a non-negative number up to
// 65535, so " 12", -1, 65536 and an overlong digit string are all refused. Each refusal reason
// names the event index and the field.
TEST(MacroFileCheck, RefusesWhatTheDeviceCouldNotBeGiven) {
    const char* good = R"({"Button": 4, "Action": "down", "Type": 10, "Delay": "300"})";
    struct Case {
        std::string text;
        const char* reason;  // empty: accepted
    } cases[] = {
        {std::string(R"({"Events": [)") + good +
             R"(, {"Button": 1, "Action": "up", "Type": 1, "Delay": 0}]})",
         ""},
        {R"({"Events": []})", ""},
        {R"({"Events": [{"Button": 0, "Action": "up", "Type": 5, "Delay": 65535}]})", ""},
        {"not json", "not a JSON document"},
        {"[1, 2]", "not a JSON object"},
        {R"({"MacroName": "x"})", "it has no \"Events\" array"},
        {R"({"Events": {"0": 1}})", "it has no \"Events\" array"},
        {R"({"Events": [7]})", "event 0: not an object"},
        {std::string(R"({"Events": [)") + good + R"(, {"Action": "up", "Type": 1, "Delay": "0"}]})",
         "event 1: \"Button\" must be an integer 0-255"},
        {R"({"Events": [{"Button": 256, "Action": "up", "Type": 1, "Delay": "0"}]})",
         "\"Button\" must be"},
        {R"({"Events": [{"Button": "4", "Action": "up", "Type": 1, "Delay": "0"}]})",
         "\"Button\" must be"},
        {R"({"Events": [{"Button": 4, "Action": "press", "Type": 1, "Delay": "0"}]})",
         "\"Action\" must be"},
        {R"({"Events": [{"Button": 4, "Action": "up", "Type": 6, "Delay": "0"}]})",
         "\"Type\" must be 1-5, 9 or 10"},
        {R"({"Events": [{"Button": 4, "Action": "up", "Type": 1.5, "Delay": "0"}]})",
         "\"Type\" must be"},
        {R"({"Events": [{"Button": 4, "Action": "up", "Type": 1, "Delay": "65536"}]})",
         "\"Delay\" must be"},
        {R"({"Events": [{"Button": 4, "Action": "up", "Type": 1, "Delay": "99999999999999999999"}]})",
         "\"Delay\" must be"},
        {R"({"Events": [{"Button": 4, "Action": "up", "Type": 1, "Delay": -1}]})",
         "\"Delay\" must be"},
        {R"({"Events": [{"Button": 4, "Action": "up", "Type": 1, "Delay": " 12"}]})",
         "\"Delay\" must be"},
        {R"({"Events": [{"Button": 4, "Action": "up", "Type": 1}]})", "\"Delay\" must be"},
    };
    // An accepted case expects an empty fragment, which find always locates. A refused case only
    // needs its fragment to appear somewhere in the reason, so a short prefix like "\"Button\"
    // must be" is enough.
    for (const Case& c : cases) {
        std::string reason;
        const bool ok =
            CMacroLibrary::CheckMacroDocument(CJsonFileUtil::ParseJson(c.text), 64, reason);
        EXPECT_EQ(ok, std::string(c.reason).empty()) << c.text << ": " << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << ": " << reason;
    }
    // Sixty-five copies of a valid event are refused against a limit of 64 with this exact message
    // and accepted with 65, so the limit comes from the second argument.
    Json::Value many(Json::objectValue);
    for (int i = 0; i < 65; ++i)
        many["Events"].append(CJsonFileUtil::ParseJson(good));
    std::string reason;
    EXPECT_FALSE(CMacroLibrary::CheckMacroDocument(many, 64, reason));
    EXPECT_EQ(reason, "65 events, more than 64");
    EXPECT_TRUE(CMacroLibrary::CheckMacroDocument(many, 65, reason));
}

}  // namespace
