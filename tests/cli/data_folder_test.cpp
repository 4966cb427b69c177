// The device data folders through r730ctl runs: crashes at every rename and
// removal point, two runs at once, damaged and hostile files, and device
// trouble from the simulator's configuration file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/mouse_program.h"
#include "tests/cli/run_program.h"

namespace {

constexpr char kUserFolder[] = "/R730-VXT-1K Gaming Mouse/";

bool Killed(const ProgramRun& run) {
    return run.exitCode == -1 || run.exitCode == 128 + 9;
}

// One user's data folder; runs of the program against it, without devices
// (the mouse pad stands in where a run would find a mouse).
class DataHome {
  public:
    ProgramRun Run(const std::vector<std::string>& args, int killAfterSteps = 0) const {
        std::vector<std::string> all = {"XDG_DATA_HOME=" + home_.Path()};
        if (killAfterSteps > 0)
            all.push_back("R730_TEST_KILL_AFTER_STEPS=" + std::to_string(killAfterSteps));
        all.push_back(R730CTL);
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram("env", all);
    }
    std::string Ok(const std::vector<std::string>& args) const {
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0)
            << args[0] << " " << args[1] << " " << args[2] << ": " << run.err;
        return run.out;
    }
    Json::Value Profiles(const std::string& kind = "keyboard") const {
        return ParseJson(Ok({kind, "profile", "list", "--json"}));
    }
    std::vector<std::string> Names(const std::string& kind = "keyboard") const {
        std::vector<std::string> names;
        for (const Json::Value& e : Profiles(kind))
            names.push_back(e["name"].asString());
        return names;
    }
    Json::Value Macros() const {
        return ParseJson(Ok({"--simulate=mousepad", "mouse", "macro", "list", "--json"}))["macros"];
    }
    std::string Folder(const std::string& name) const {
        return home_.Path() + kUserFolder + name + "/";
    }
    std::string Outside(const std::string& name) const { return home_.File(name); }
    std::vector<std::string> FilesIn(const std::string& name) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder(name)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    TempFolder home_;
};

void MakeOld(const std::string& path) {
    struct timespec times[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Each listed profile has its document, which names it and its id.
void ExpectDocumentsMatchTheList(const DataHome& h, const Json::Value& list,
                                 const std::vector<std::string>& docNames = {}) {
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = h.Folder("keyboard") + list[i]["id"].asString() + ".Json";
        ASSERT_TRUE(std::filesystem::exists(path)) << list[i];
        const Json::Value doc = ParseJson(ReadWholeFile(path));
        EXPECT_EQ(doc["profileUUID"], list[i]["id"]);
        if (docNames.empty())
            EXPECT_EQ(doc["profilename"], list[i]["name"]);
        else
            EXPECT_NE(std::find(docNames.begin(), docNames.end(), doc["profilename"].asString()),
                      docNames.end())
                << doc["profilename"];
        const std::string name = list[i]["name"].asString();
        const bool second = name == "profile2" || name == "profile2 copy" || name == "Game";
        EXPECT_EQ(doc["Marker"].asString(), second ? "two" : "") << "the settings of " << name;
    }
}

// A crash after any rename or removal of new, copy, rename and delete leaves
// the list and the documents of the old or of the new state.
TEST(DataFolderCrash, ProfileCommandsLeaveTheOldOrTheNewState) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> after;
    } cases[] = {
        {{"new"}, {"Profile1", "profile2", "profile3"}},
        {{"copy"}, {"Profile1", "profile2", "profile2 copy"}},
        {{"rename", "Game"}, {"Profile1", "Game"}},
        {{"delete"}, {"Profile1"}},
    };
    const std::vector<std::string> before = {"Profile1", "profile2"};
    for (const Case& c : cases) {
        int crashes = 0;
        for (int step = 1; step < 20; ++step) {
            SCOPED_TRACE(c.args[0] + " killed after step " + std::to_string(step));
            const DataHome h;
            h.Ok({"keyboard", "profile", "new"});  // profile2, selected
            const std::string second =
                h.Folder("keyboard") + h.Profiles()[1]["id"].asString() + ".Json";
            Json::Value doc = ParseJson(ReadWholeFile(second));
            doc["Marker"] = "two";  // its own settings, which a copy must keep
            WriteWholeFile(second, doc.toStyledString());

            std::vector<std::string> args = {"keyboard", "profile"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const ProgramRun run = h.Run(args, step);
            const Json::Value list = h.Profiles();
            const std::vector<std::string> names = h.Names();
            if (run.exitCode == 0) {
                EXPECT_EQ(names, c.after);
                ExpectDocumentsMatchTheList(h, list);
                break;
            }
            ASSERT_TRUE(Killed(run)) << run.exitCode << run.err;
            ++crashes;
            EXPECT_TRUE(names == before || names == c.after) << testing::PrintToString(names);
            // A rename writes the document first: the list may still say the old name.
            ExpectDocumentsMatchTheList(
                h, list,
                c.args[0] == "rename" ? std::vector<std::string>{"Profile1", "profile2", "Game"}
                                      : std::vector<std::string>{});
            if (c.args[0] == "rename" && names == before) {
                h.Ok(args);  // doing it again completes it
                EXPECT_EQ(h.Names(), c.after);
            }
        }
        EXPECT_GE(crashes, 2) << c.args[0] << ": every change has a list and a document step";
    }
}

// The macros every key of the two profiles means, by macro file id (a key
// reset to its default means "").
std::vector<std::string> MeantMacros(const DataHome& h, const Json::Value& macros) {
    std::vector<std::string> meant;
    for (const char* id : {"p1", "p2"}) {
        const Json::Value doc =
            ParseJson(ReadWholeFile(h.Folder("mouse") + id + ".Json"))["Device"][0]["KeyList"];
        for (const Json::Value& key : doc) {
            const uint32_t code = key["Assignment"].asUInt();
            if ((code >> 16) != 0x70) {
                meant.push_back("");
                continue;
            }
            const Json::ArrayIndex index = (code >> 8) & 0xFF;
            meant.push_back(index < macros.size() ? macros[index]["id"].asString() : "missing");
        }
    }
    return meant;
}

// A macro delete killed after any of its renames and removals: the next run
// undoes it before anything reads the files, so that every key still means
// the macro it meant, and the delete can be run again.
TEST(DataFolderCrash, MacroDeleteIsUndoneOrDoneWhole) {
    int crashes = 0;
    for (int step = 1; step < 30; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        const DataHome h;
        const std::string events = h.Outside("one.mac");
        WriteWholeFile(events,
                       R"({"Events": [{"Type": 1, "Button": 4, "Action": "down", "Delay": "5"}]})");
        for (int i = 0; i < 3; ++i) {
            h.Ok({"--simulate=mousepad", "mouse", "macro", "new"});
            h.Ok({"--simulate=mousepad", "mouse", "macro", "save", std::to_string(i), events});
        }
        WriteWholeFile(h.Folder("mouse") + "ProfileList.ini",
                       R"({"profilelist": [
            {"profilename": "One", "profileUUID": "p1", "profileislink": 0, "profilelinkmame": ""},
            {"profilename": "Two", "profileUUID": "p2", "profileislink": 0, "profilelinkmame": ""}],
            "profileselect": 0})");
        // 0x700000 + index << 8: macro index; 0x100100: the default.
        auto keys = [](uint32_t a, uint32_t b) {
            return R"({"Device": [{"KeyList": [{"Assignment": )" + std::to_string(a) +
                   R"(, "DefaultAssignment": 1048832}, {"Assignment": )" + std::to_string(b) +
                   R"(, "DefaultAssignment": 1048832}]}]})";
        };
        WriteWholeFile(h.Folder("mouse") + "p1.Json", keys(0x700100, 0x700200));
        WriteWholeFile(h.Folder("mouse") + "p2.Json", keys(0x700000, 0x700200));
        const Json::Value old = h.Macros();
        ASSERT_EQ(old.size(), 3u);
        const std::vector<std::string> meantBefore = MeantMacros(h, old);

        const std::vector<std::string> del = {
            "--simulate=mousepad", "mouse", "macro", "delete", "1", "--yes"};
        const ProgramRun run = h.Run(del, step);
        if (run.exitCode != 0) {
            ASSERT_TRUE(Killed(run)) << run.exitCode << run.err;
        }
        const Json::Value macros = h.Macros();  // opens the folder: undoes a cut-short delete
        const std::vector<std::string> meant = MeantMacros(h, macros);
        for (size_t k = 0; k < meant.size(); ++k) {
            // A key never means another macro; only keys of the deleted one lose it.
            if (meant[k] != meantBefore[k]) {
                EXPECT_EQ(meantBefore[k], old[1]["id"].asString()) << k;
                EXPECT_EQ(meant[k], "") << k;
            }
        }
        for (const Json::Value& m : macros)  // every listed macro keeps its events
            EXPECT_EQ(m["events"].asUInt(), 1u) << m;
        EXPECT_TRUE(macros.size() == 3u || macros.size() == 2u);
        EXPECT_FALSE(std::filesystem::exists(h.Folder("mouse") + "pending-change.journal"));
        if (run.exitCode == 0) {
            EXPECT_EQ(macros.size(), 2u);
            break;
        }
        ++crashes;
        if (macros.size() == 3u) {
            EXPECT_EQ(meant, meantBefore);  // wholly undone
            h.Ok(del);                      // and done again, once
        }
        const Json::Value now = h.Macros();
        ASSERT_EQ(now.size(), 2u);
        EXPECT_EQ(now[0]["id"], old[0]["id"]);
        EXPECT_EQ(now[1]["id"], old[2]["id"]);
        EXPECT_EQ(MeantMacros(h, now),
                  (std::vector<std::string>{"", old[2]["id"].asString(), old[0]["id"].asString(),
                                            old[2]["id"].asString()}));
    }
    EXPECT_GE(crashes, 4);
}

// Two runs at once that change the same folder: the folder lock makes the
// second wait and work on what the first wrote.
TEST(DataFolderConcurrency, TwoRunsAtOnceLoseNoChange) {
    const DataHome h;
    h.Ok({"keyboard", "profile", "reset"});
    for (int round = 0; round < 8; ++round) {
        std::thread other([&] { h.Ok({"keyboard", "profile", "new"}); });
        h.Ok({"keyboard", "profile", "new"});
        other.join();
        std::thread otherMacro([&] { h.Ok({"--simulate=mousepad", "mouse", "macro", "new"}); });
        h.Ok({"--simulate=mousepad", "mouse", "macro", "new"});
        otherMacro.join();
    }
    EXPECT_EQ(h.Profiles().size(), 17u);
    EXPECT_EQ(h.Macros().size(), 16u);
}

TEST(DataFolderConcurrency, TwoMouseEditsAtOnceBothReachProfileAndMouse) {
    const MouseProgram mouse;
    ASSERT_EQ(mouse.Run({"show"}).exitCode, 0);
    for (int round = 0; round < 4; ++round) {
        const std::string a = std::to_string(800 + 100 * round);
        const std::string b = std::to_string(1600 + 100 * round);
        std::thread other([&] { EXPECT_EQ(mouse.Run({"dpi", "2", a}).exitCode, 0); });
        EXPECT_EQ(mouse.Run({"dpi", "4", b}).exitCode, 0);
        other.join();
        const Json::Value shown = mouse.Json({"show"});
        EXPECT_EQ(shown["stages"][2]["dpi"].asString() + "/" + shown["stages"][4]["dpi"].asString(),
                  a + "/" + b)
            << shown["stages"];
    }
}

// A damaged list is kept aside and rebuilt from the documents, said once.
TEST(DataFolderDamage, ADamagedProfileListIsRebuiltFromTheDocuments) {
    const DataHome h;
    h.Ok({"keyboard", "profile", "new"});
    h.Ok({"keyboard", "profile", "rename", "Game"});
    h.Ok({"keyboard", "profile", "new"});
    const Json::Value before = h.Profiles();
    const std::string list = h.Folder("keyboard") + "ProfileList.ini";
    WriteWholeFile(list, "{\"profilelist\": [{\"profilename\": \"Prof");  // cut short
    ProgramRun run = h.Run({"keyboard", "profile", "list", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("ProfileList.ini holds no usable profile list; it was kept as"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("rebuilt from 3 profile document(s)"), std::string::npos) << run.err;
    const Json::Value after = ParseJson(run.out);
    ASSERT_EQ(after.size(), 3u);
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i]["name"], before[i]["name"]);
        EXPECT_EQ(after[i]["id"], before[i]["id"]);
    }
    size_t kept = 0;
    for (const std::string& name : h.FilesIn("keyboard"))
        if (name.rfind("ProfileList.ini.", 0) == 0 && name.find(".unreadable") != std::string::npos)
            kept += ReadWholeFile(h.Folder("keyboard") + name).find("\"Prof") != std::string::npos;
    EXPECT_EQ(kept, 1u);
    run = h.Run({"keyboard", "profile", "list"});
    EXPECT_EQ(run.err, "");  // said once
}

// A damaged index is kept aside and rebuilt from the macro files; the ids the
// damaged text still shows keep their indexes, so a new macro takes a new one.
TEST(DataFolderDamage, ADamagedMacroIndexIsRebuiltFromTheMacroFiles) {
    const DataHome h;
    const std::string events = h.Outside("e.mac");
    WriteWholeFile(events,
                   R"({"Events": [{"Type": 1, "Button": 4, "Action": "down", "Delay": "5"}]})");
    for (int i = 0; i < 3; ++i) {
        h.Ok({"--simulate=mousepad", "mouse", "macro", "new"});
        h.Ok({"--simulate=mousepad", "mouse", "macro", "save", std::to_string(i), events});
    }
    h.Ok({"--simulate=mousepad", "mouse", "macro", "rename", "1", "Fire"});
    const Json::Value before = h.Macros();
    const std::string index = h.Folder("mouse") + "macro.config";
    // The damaged text still names the newest macro first, then breaks off:
    // the order of the files alone would not keep that one's index.
    const std::string firstId = before[2]["id"].asString();
    const std::string damaged = "{\"MacroInfo\": [{\"MacroName\": \"macro_3\", \"Guid\": \"" +
                                firstId + "\"}, {\"MacroName\": \"Fi";
    WriteWholeFile(index, damaged);
    ProgramRun run = h.Run({"--simulate=mousepad", "mouse", "macro", "list", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("macro.config holds no macro index; it was kept as"), std::string::npos)
        << run.err;
    const Json::Value after = ParseJson(run.out)["macros"];
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0]["id"], before[2]["id"]);  // the one the damaged file still names
    EXPECT_EQ(after[1]["id"], before[0]["id"]);
    EXPECT_EQ(after[2]["id"], before[1]["id"]);
    EXPECT_EQ(after[2]["name"].asString(), "macro_2");  // the name its file keeps
    EXPECT_EQ(after[0]["events"].asUInt(), 1u);
    run = h.Run({"--simulate=mousepad", "mouse", "macro", "new", "--json"});
    EXPECT_EQ(run.err, "");  // said once
    EXPECT_EQ(ParseJson(run.out)["index"].asInt(), 3);
}

// A symbolic link in the folder may lead anywhere: never written through.
TEST(DataFolderDamage, WritesNeverFollowASymbolicLink) {
    const DataHome h;
    h.Ok({"keyboard", "profile", "new"});
    const std::string list = h.Folder("keyboard") + "ProfileList.ini";
    const std::string outside = h.Outside("precious.txt");
    WriteWholeFile(outside, "not a profile list\n");
    ASSERT_EQ(unlink(list.c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), list.c_str()), 0);
    for (const char* action : {"list", "new"}) {
        const ProgramRun run = h.Run({"keyboard", "profile", action});
        EXPECT_EQ(run.exitCode, 1) << action;
        EXPECT_NE(run.err.find("cannot write " + list + ": it is a symbolic link"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadWholeFile(outside), "not a profile list\n");
    }
}

// Temporary files of killed writes go when a command next opens the folder;
// young ones (a write in progress) and other hidden files stay.
TEST(DataFolderDamage, StaleTemporaryFilesAreRemoved) {
    const DataHome h;
    h.Ok({"keyboard", "profile", "new"});
    const std::string folder = h.Folder("keyboard");
    for (const char* name : {".ProfileList.ini.Ab3xY9", ".x.Json.QQQQQQ", ".young.Json.abcdef",
                             ".hidden", ".not.temp"}) {
        WriteWholeFile(folder + name, "{");
        if (std::string(name) != ".young.Json.abcdef")
            MakeOld(folder + name);
    }
    h.Ok({"keyboard", "profile", "list"});
    const std::vector<std::string> files = h.FilesIn("keyboard");
    for (const char* gone : {".ProfileList.ini.Ab3xY9", ".x.Json.QQQQQQ"})
        EXPECT_EQ(std::count(files.begin(), files.end(), gone), 0) << gone;
    for (const char* kept : {".young.Json.abcdef", ".hidden", ".not.temp"})
        EXPECT_EQ(std::count(files.begin(), files.end(), kept), 1) << kept;
}

// Imported names follow the rename rules and nothing prints control
// characters raw.
TEST(DataFolderDamage, ImportedNamesAreMadeValid) {
    const DataHome h;
    const std::string title = "a b\x1b[31mred" + std::string(200, 'x');
    const std::string profile = h.Outside(title + ".json");
    WriteWholeFile(profile, R"({"profilename": "x", "profileUUID": "y"})");
    EXPECT_EQ(h.Run({"keyboard", "profile", "import", profile}).exitCode, 0);
    const std::vector<std::string> names = h.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "a_b_[31mredxxxxx");
    const std::string macro = h.Outside("\x1b]0;title\x07.mac");
    WriteWholeFile(macro,
                   R"({"Events": [{"Type": 1, "Button": 4, "Action": "down", "Delay": "5"}]})");
    EXPECT_EQ(h.Run({"--simulate=mousepad", "mouse", "macro", "import", macro}).exitCode, 0);
    EXPECT_EQ(h.Macros()[0]["name"].asString(), "]0;title");
    // A name put into the files by hand is shown escaped.
    WriteWholeFile(h.Folder("mouse") + "macro.config",
                   "{\"MacroInfo\": [{\"MacroName\": \"\\u001b[2J\", \"Guid\": \"g\"}]}");
    const std::string out = h.Ok({"--simulate=mousepad", "mouse", "macro", "list"});
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_NE(out.find("\\x1B[2J"), std::string::npos) << out;
}

// Every file of a folder with its inode and change time: what a run wrote.
std::vector<std::string> FileStamps(const std::string& folder) {
    std::vector<std::string> stamps;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        EXPECT_EQ(lstat(e.path().c_str(), &st), 0);
        stamps.push_back(e.path().filename().string() + " " + std::to_string(st.st_ino) + " " +
                         std::to_string(st.st_ctim.tv_sec) + "." +
                         std::to_string(st.st_ctim.tv_nsec));
    }
    std::sort(stamps.begin(), stamps.end());
    return stamps;
}

// Commands that only read write nothing: not even the folders of a new user.
TEST(DataFolderReading, ReadingCommandsWriteNothing) {
    const DataHome h;
    EXPECT_EQ(h.Ok({"keyboard", "profile", "list"}), "*  0  Profile1\n");
    EXPECT_EQ(h.Macros().size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(h.Folder("keyboard")));
    EXPECT_FALSE(std::filesystem::exists(h.Folder("mouse")));

    h.Ok({"keyboard", "profile", "new"});
    h.Ok({"--simulate=mousepad", "mouse", "macro", "new"});
    const std::vector<std::string> keyboard = FileStamps(h.Folder("keyboard"));
    const std::vector<std::string> mouse = FileStamps(h.Folder("mouse"));
    h.Ok({"keyboard", "profile", "list", "--json"});
    h.Ok({"keyboard", "profile", "export", h.Outside("out.json")});
    h.Ok({"--simulate=mousepad", "mouse", "macro", "list"});
    h.Ok({"--simulate=mousepad", "mouse", "macro", "show", "0"});
    EXPECT_EQ(FileStamps(h.Folder("keyboard")), keyboard);
    EXPECT_EQ(FileStamps(h.Folder("mouse")), mouse);

    // Reading the mouse writes its profile only when the mouse holds other values.
    const MouseProgram program;
    ASSERT_EQ(program.Run({"show"}).exitCode, 0);
    const std::vector<std::string> before = FileStamps(program.Home() + kProfileFolder);
    for (const char* command : {"show", "buttons"})
        EXPECT_EQ(program.Run({command}).exitCode, 0) << command;
    EXPECT_EQ(FileStamps(program.Home() + kProfileFolder), before);
}

// The simulator's files are read as the profiles are: bounded, regular files.
TEST(DataFolderDamage, SimulatorFilesMustBeRegularAndSmall) {
    const DataHome h;
    const std::string fifo = h.Outside("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string option : {"--sim-config", "--sim-state"}) {
        for (const std::string& path : {std::string("/dev/zero"), fifo}) {
            const ProgramRun run =
                RunProgram("timeout", {"20", R730CTL, "--simulate=mouse", option, path, "list"});
            EXPECT_EQ(run.exitCode, 1) << option << " " << path;
            EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
        }
    }
}

// Device trouble from the configuration file: a mouse that refuses its
// settings read is reported, and nothing is written over its unknown settings.
TEST(DataFolderDevice, ARefusedSettingsReadIsReportedAndWritesNothing) {
    TempFolder config;
    WriteWholeFile(config.File("ok.json"), R"({"devices": [{"kind": "mouse"}]})");
    WriteWholeFile(config.File("refuse.json"), R"({"devices": [{"kind": "mouse",
        "faults": {"refuse": [{"command": 5, "status": "0xFF"}]}}]})");
    const MouseProgram healthy("--sim-config=" + config.File("ok.json"));
    ASSERT_EQ(healthy.Run({"ripple", "1"}).exitCode, 0);
    const std::string state = ReadWholeFile(healthy.State());
    const std::string profile = ReadWholeFile(SelectedProfilePath(healthy.Home()));
    const MouseProgram refusing("--sim-config=" + config.File("refuse.json"));
    std::filesystem::copy(healthy.Home() + "/R730-VXT-1K Gaming Mouse",
                          refusing.Home() + "/R730-VXT-1K Gaming Mouse",
                          std::filesystem::copy_options::recursive);
    WriteWholeFile(refusing.State(), state);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show"}, {"dpi", "2", "1200"}, {"ripple", "0"}}) {
        const ProgramRun run = refusing.Run(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_NE(run.err.find("mouse " + args[0] +
                               ": could not read the mouse's settings: the mouse refused"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(refusing.DeviceArea("settings"), healthy.DeviceArea("settings"));
    EXPECT_EQ(ReadWholeFile(SelectedProfilePath(refusing.Home())), profile);
}

}  // namespace
