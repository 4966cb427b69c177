// r730ctl mouse|keyboard macro against the files of a user's data folder, and
// the simulated mouse receiving the macros its keys use.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/sim_blocks.h"
#include "tests/cli/mouse_program.h"
#include "tests/devices/shuffled_key_table.h"

namespace {

// The keyboard's macro library folder, relative to the data home; the keyboard-library test checks
// that macro.config is created there.
constexpr char kKeyboardFolder[] = "/R730-VXT-1K Gaming Mouse/keyboard";

// Writes one macro event as JSON with Delay as a quoted string, e.g. EventJson(10, 4, "down", 300)
// gives {"Type": 10, "Button": 4, "Action": "down", "Delay": "300"}.
std::string EventJson(int type, int button, const char* action, int delay) {
    return "{\"Type\": " + std::to_string(type) + ", \"Button\": " + std::to_string(button) +
           ", \"Action\": \"" + action + "\", \"Delay\": \"" + std::to_string(delay) + "\"}";
}

// A ".mac" text of n events (event e: key 4 + e, delay 10 × e).
std::string MacText(int n) {
    // Even events are "down" and odd ones "up", so MacText(2) holds key 4 down at delay 0 and key
    // 5 up at delay 10.
    std::string events;
    for (int e = 0; e < n; ++e)
        events += (e ? ", " : "") + EventJson(10, 4 + e, e % 2 ? "up" : "down", 10 * e);
    return "{\"Events\": [" + events + "]}";
}

// Library commands run through the program against a data home where only a mousepad is simulated;
// files_ holds the .mac files the tests import, save and export.
class MacroCommand : public testing::Test {
  protected:
    // Prefixes the words with "macro" and runs them as a mouse command of mouse_.
    ProgramRun Macro(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"macro"};
        all.insert(all.end(), args.begin(), args.end());
        return mouse_.Run(all);
    }
    // Runs the keyboard's macro commands through env with XDG_DATA_HOME set to mouse_'s home, so
    // both libraries live under the same data folder; no simulated device is named on this command
    // line.
    ProgramRun Keyboard(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"XDG_DATA_HOME=" + mouse_.Home(), R730CTL, "keyboard",
                                        "macro"};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram("env", all);
    }
    // Writes text to a file of that name in the temporary folder and returns its path.
    std::string File(const std::string& name, const std::string& text) const {
        const std::string path = files_.File(name);
        WriteWholeFile(path, text);
        return path;
    }
    // Returns the library's macro names in index order, read from list --json; a failed list run
    // fails the test.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        const ProgramRun run = Macro({"list", "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const Json::Value v = ParseJson(run.out);
        for (const Json::Value& m : v["macros"])
            names.push_back(m["name"].asString());
        return names;
    }
    // No mouse: the library commands need none.
    MouseProgram mouse_{"--simulate=mousepad"};
    TempFolder files_;
};

// Three new macros are macro_1 to macro_3; after macro 1 is renamed to Fire, the next new macro
// takes the name macro_2 and index 3.
TEST_F(MacroCommand, NamesRenamesAndImportsFollowTheLibraryRules) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Macro({"new"}).exitCode, 0);
    ASSERT_EQ(Macro({"rename", "1", "Fire"}).exitCode, 0);
    EXPECT_EQ(Macro({"new"}).out, "3\tmacro_2\n");  // the lowest free number, case ignored

    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } refusals[] = {
        {{"rename", "0", "   "}, 1, "mouse macro rename: the name is blank"},
        {{"rename", "0", "FIRE"},
         1,
         "a macro named 'FIRE' is in the library already (message_text_5)"},
        {{"rename", "0", "macro_1"}, 1, "is in the library already"},  // its own name too
        {{"rename", "4", "x"}, 2, "INDEX must be a macro of the library, 0 to 3, not '4'"},
        {{"rename", "-1", "x"}, 2, "not '-1'"},
        {{"rename", "0"}, 2, "usage: mouse macro rename INDEX NAME"},
        {{"show", "x"}, 2, "not 'x'"},
        {{"list", "--yes"}, 2, "--yes belongs to delete only"},
        {{"jump"}, 2, "unknown subcommand 'jump'"},
    };
    // Name conflicts and blank names exit 1, while bad indexes and wrong words exit 2. "FIRE"
    // collides with "Fire", and a macro cannot be renamed to the name it already has.
    for (const auto& c : refusals) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramRun run = Macro(c.args);
        EXPECT_EQ(run.exitCode, c.code);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }

    // The import takes its name from the file's stem. Because "Fire" is taken, the first import
    // becomes Fire(2), and a second import of the same file becomes Fire(2)(3).
    const std::string fire = File("fire.mac", MacText(2));
    const std::string renamed = files_.File("Fire.mac");
    std::filesystem::rename(fire, renamed);
    EXPECT_EQ(Macro({"import", renamed}).out, "4\tFire(2)\n");
    EXPECT_EQ(Macro({"import", renamed}).out, "5\tFire(2)(3)\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"macro_1", "Fire", "macro_3", "macro_2", "Fire(2)",
                                                 "Fire(2)(3)"}));
    const std::string out = files_.File("out.mac");
    ASSERT_EQ(Macro({"export", "5", out}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(renamed));  // byte for byte both ways
    EXPECT_EQ(Macro({"export", "0", out}).exitCode, 1);     // never saved: no file
}

// Each bad text must be refused by both import and save, with exit 1, the reason, and "; nothing
// imported" or "; nothing saved"; none of these runs may add a macro.
TEST_F(MacroCommand, BadMacroFilesAreRefusedWithTheirReason) {
    ASSERT_EQ(Macro({"new"}).exitCode, 0);
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"{ not json", "not a JSON document"},
        {R"({"Name": "x"})", "it has no \"Events\" array"},
        {R"({"Events": [{"Button": 4, "Action": "down", "Delay": "1"}]})",
         "event 0: \"Type\" must be 1-5, 9 or 10"},
        {R"({"Events": [{"Button": 4, "Action": "down", "Type": 10, "Delay": "99999"}]})",
         "\"Delay\" must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = File("bad.mac", c.text);
        ProgramRun run = Macro({"import", path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("; nothing imported"), std::string::npos) << run.err;
        run = Macro({"save", "0", path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("; nothing saved"), std::string::npos) << run.err;
    }
    // Import refuses more than 64 events. Save has a lower limit: 59 events is one more than the
    // 58 a macro holds.
    ProgramRun run = Macro({"import", File("long.mac", MacText(65))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("65 events, more than 64; nothing imported"), std::string::npos)
        << run.err;
    run = Macro({"save", "0", File("long.mac", MacText(59))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("59 events, 1 more than the 58 a macro holds (message_text_26)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"macro_1"}));

    // A hand-edited library that points outside its folder reads nothing there.
    const std::string folder = mouse_.Home() + kProfileFolder;
    // The config points the macro's Guid at "../outside". Although outside.mac exists with 3
    // events, show still exits 0, reports on stderr, and returns no events.
    WriteWholeFile(folder + "/../outside.mac", MacText(3));
    WriteWholeFile(folder + "/macro.config",
                   R"({"MacroInfo": [{"MacroName": "x", "Guid": "../outside"}]})");
    run = Macro({"show", "0", "--json"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("1 macro id(s)"), std::string::npos) << run.err;
    EXPECT_EQ(ParseJson(run.out)["events"].size(), 0u);
}

// Show prints each event's device bytes: a 300 ms delay is 0x012C, stored as 2C 01; 0x8A is type
// 10 with the 0x80 down flag; 04 is the key. The second event gives 00 00, 01 (type 1, up) and 02.
TEST_F(MacroCommand, SavedEventsShowAsTheDeviceGetsThem) {
    ASSERT_EQ(Macro({"new"}).exitCode, 0);
    const std::string mac =
        File("two.mac", R"({"Events": [)" + EventJson(10, 4, "down", 300) + ", " +
                            R"({"Type": 1, "Button": 2, "Action": "up", "Delay": 0}]})");
    ProgramRun run = Macro({"save", "0", mac});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0\tmacro_1\t2 events\n");
    run = Macro({"show", "0"});
    EXPECT_EQ(run.out,
              "0\tmacro_1\t2 events\n"
              "  0  key       down  0x04    300 ms  2C 01 8A 04\n"
              "  1  button    up    0x02      0 ms  00 00 01 02\n");
    const Json::Value v = ParseJson(Macro({"show", "0", "--json"}).out);
    EXPECT_EQ(v["events"][0]["bytes"].asString(), "2C 01 8A 04");

    // The keyboard has a library of its own, in its own folder.
    EXPECT_EQ(Keyboard({"new"}).out, "0\tmacro_1\n");
    EXPECT_TRUE(std::filesystem::exists(mouse_.Home() + kKeyboardFolder + "/macro.config"));
    EXPECT_EQ(Keyboard({"list"}).out, "0\tmacro_1\t0 events\n");
    run = Keyboard({"send"});
    EXPECT_EQ(run.exitCode, 1);  // without a keyboard there is nothing to send to
    EXPECT_NE(run.err.find("no keyboard found"), std::string::npos) << run.err;
}

// ---- with the simulated mouse ----

std::vector<std::vector<SimEvent>> MouseMacros(const MouseProgram& mouse) {
    // Decodes the mouse's macro_data area into one event list per macro stored there, failing the
    // test when the block does not decode.
    const std::vector<uint8_t> area = mouse.DeviceArea("macro_data");
    const SimDecodedBlock block = DecodeEventBlock(area.data(), area.size(), -1);
    EXPECT_TRUE(block.valid) << block.error;
    return block.records;
}

// Macro 0 gets 3 events and macro 1 gets 5. Only macros used by a key reach the mouse, so after
// button 3 takes macro 1 the block holds that macro alone.
TEST(MacroOnMouse, AssignedMacrosReachTheMouseWithTheKeyTable) {
    const MouseProgram mouse;
    TempFolder files;
    auto run = [&](const std::vector<std::string>& args) {
        const ProgramRun r = mouse.Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    };
    for (int n : {3, 5}) {
        run({"macro", "new"});
        WriteWholeFile(files.File("m.mac"), MacText(n));
        run({"macro", "save", n == 3 ? "0" : "1", files.File("m.mac")});
    }
    run({"assign", "3", "macro", "1"});
    std::vector<std::vector<SimEvent>> macros = MouseMacros(mouse);
    ASSERT_EQ(macros.size(), 1u);
    ASSERT_EQ(macros[0].size(), 5u);
    // Event 4 of MacText(5) is key 8, down because 4 is even, with delay 40: code 0x8A.
    EXPECT_EQ(macros[0][4], (SimEvent{40, 0x8A, 8}));

    run({"assign", "4", "macro", "0", "repeat", "2"});
    macros = MouseMacros(mouse);
    ASSERT_EQ(macros.size(), 2u);  // slot order: macro 1, then macro 0
    EXPECT_EQ(macros[0].size(), 5u);
    EXPECT_EQ(macros[1].size(), 3u);
    const std::vector<uint8_t> table = mouse.DeviceArea("key_table");
    // Bytes 9 to 14 are the 3-byte slots of buttons 3 and 4. Each slot's second byte is the
    // macro's place in the block (macro 1 at 0, macro 0 at 1), and slot 4's last byte carries the
    // repeat count 2.
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 9, table.begin() + 15),
              (std::vector<uint8_t>{0x70, 0, 0, 0x71, 1, 2}));

    // Deleting macro 1: asked first, then key 3 gets its default, key 4 follows
    // its macro to index 0, and the mouse gets the new key data.
    ProgramRun refused = mouse.Run({"macro", "delete", "1"});
    // Without --yes, deleting a macro that a key uses exits 3 and leaves the mouse's key table
    // untouched.
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(
        refused.err.find("a key of the current profile uses macro 1 'macro_2' (message_text_2)"),
        std::string::npos)
        << refused.err;
    EXPECT_EQ(mouse.DeviceArea("key_table"), table);
    // With --yes, button 3 falls back to its default 0x101000, and button 4's slot moves from
    // block index 1 to 0 (0x710002); the block then holds only macro 0's 3 events.
    const Json::Value v = ParseJson(run({"macro", "delete", "1", "--yes", "--json"}).out);
    EXPECT_TRUE(v["current_changed"].asBool()) << v;
    EXPECT_EQ(v["key_data"]["r"].asInt(), 0);
    EXPECT_EQ(mouse.Profile()["KeyList"][3]["Assignment"].asUInt(), 0x101000u);
    EXPECT_EQ(mouse.Profile()["KeyList"][4]["Assignment"].asUInt(), 0x710002u);
    macros = MouseMacros(mouse);
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].size(), 3u);
    const std::vector<uint8_t> after = mouse.DeviceArea("key_table");
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 9, after.begin() + 15),
              (std::vector<uint8_t>{0x10, 0x10, 0, 0x71, 0, 2}));
}

// Buttons 2, 4 and 7 sit in slots 9, 6 and 3 of this mouse: each slot plays
// its button's macro, and the block holds the macros in the order the key
// table numbers them (the buttons' order).
TEST(MacroOnMouse, OnAShuffledTableEachSlotPlaysItsButtonsMacro) {
    // The mouse is given the shuffled slot order and its key-table area, and macro m is saved with
    // 2 + m events, so the decoded block sizes show which macro went where.
    const MouseProgram mouse;
    mouse.SetKeyTable(kShuffledSlots, ShuffledKeyTableArea());
    TempFolder files;
    for (int m = 0; m < 3; ++m) {
        ASSERT_EQ(mouse.Run({"macro", "new"}).exitCode, 0);
        WriteWholeFile(files.File("m.mac"), MacText(2 + m));
        ASSERT_EQ(mouse.Run({"macro", "save", std::to_string(m), files.File("m.mac")}).exitCode, 0);
    }
    for (const auto& [button, macro] : {std::pair{"2", "0"}, {"4", "1"}, {"7", "2"}}) {
        const ProgramRun run = mouse.Run({"assign", button, "macro", macro});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    // The expected table is the shuffled area with each button's slot rewritten to 0x70, the block
    // index of its macro, and 0; all other slots stay as they were.
    std::vector<uint8_t> expected = ShuffledKeyTableArea();
    for (const auto& [slot, macroSlot] : {std::pair{9, 0}, {6, 1}, {3, 2}}) {
        expected[static_cast<size_t>(slot) * 3] = 0x70;
        expected[static_cast<size_t>(slot) * 3 + 1] = static_cast<uint8_t>(macroSlot);
        expected[static_cast<size_t>(slot) * 3 + 2] = 0;
    }
    EXPECT_EQ(mouse.DeviceArea("key_table"), expected);
    const std::vector<std::vector<SimEvent>> macros = MouseMacros(mouse);
    ASSERT_EQ(macros.size(), 3u);
    for (size_t m = 0; m < 3; ++m)
        EXPECT_EQ(macros[m].size(), 2 + m) << m;
}

TEST(MacroOnMouse, MacrosTooLargeForTheMouseLeaveTheButtonAtItsDefault) {
    const MouseProgram mouse;
    TempFolder files;
    // One unit of macro memory: 128 bytes.
    WriteWholeFile(files.File("sim.json"),
                   R"({"devices": [{"kind": "mouse", "macro_capacity": 1}]})");
    // Every run passes the same sim config and state file as well as mouse_'s data home, so the
    // small macro memory and the saved state carry over from one run to the next.
    auto run = [&](const std::vector<std::string>& args) {
        std::vector<std::string> all = {"XDG_DATA_HOME=" + mouse.Home(),
                                        R730CTL,
                                        "--sim-config",
                                        files.File("sim.json"),
                                        "--sim-state",
                                        mouse.State(),
                                        "mouse"};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram("env", all);
    };
    ASSERT_EQ(run({"macro", "new"}).exitCode, 0);
    // 58 events is the most a saved macro may hold, so the save succeeds and only sending it to
    // the mouse fails.
    WriteWholeFile(files.File("m.mac"), MacText(58));
    ASSERT_EQ(run({"macro", "save", "0", files.File("m.mac")}).exitCode, 0);
    const ProgramRun r = run({"assign", "3", "macro", "0"});
    EXPECT_EQ(r.exitCode, 1);
    // 16 + 6 + 4 × 58 = 254 bytes: (254 − 128) / 4 + 1 = 32.
    EXPECT_NE(
        r.err.find(
            "the macros do not fit the mouse (result 32, message_text_16 -32); button 3 keeps its "
            "default function"),
        std::string::npos)
        << r.err;
    // Because the macro does not fit, the profile and the key-table slot of button 3 both keep the
    // default 0x101000, i.e. 10 10 00.
    EXPECT_EQ(mouse.Profile()["KeyList"][3]["Assignment"].asUInt(), 0x101000u);
    const std::vector<uint8_t> table = mouse.DeviceArea("key_table");
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + 9, table.begin() + 12),
              (std::vector<uint8_t>{0x10, 0x10, 0}));

    // --json says the same: the encoder's number and the message, not only on stderr.
    const ProgramRun json = run({"assign", "3", "macro", "0", "--json"});
    EXPECT_EQ(json.exitCode, 1);
    const Json::Value v = ParseJson(json.out);
    EXPECT_FALSE(v["sent"].asBool()) << v;
    EXPECT_EQ(v["result"].asInt(), 32);
    EXPECT_EQ(v["message"].asString(), "message_text_16");
    EXPECT_EQ(v["message_value"].asInt(), -32);
    EXPECT_EQ(v["key_table"].asInt(), 1);  // the default written instead
    EXPECT_EQ(v["code"].asString(), "0x101000");
}

// Without a mouse a delete changes the files only: every profile of the list
// and the mouse's own profile file, asking when any of them uses the macro.
TEST_F(MacroCommand, DeleteWithoutAMouseFixesEveryProfileFile) {
    // A second profile, p2, is listed in ProfileList.ini; in p2.Json, key 0 uses macro 2 and key 1
    // uses macro 0.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Macro({"new"}).exitCode, 0);
    const std::string folder = mouse_.Home() + kProfileFolder;
    WriteWholeFile(
        folder + "/ProfileList.ini",
        R"({"profilelist": [{"profilename": "Other", "profileUUID": "p2", "profileislink": 0,
                       "profilelinkmame": ""}], "profileselect": 0})");
    WriteWholeFile(
        folder + "/p2.Json",
        R"({"Device": [{"KeyList": [{"Assignment": 7340544, "DefaultAssignment": 1048832},
                                               {"Assignment": 7340032, "DefaultAssignment": 1048832}]}]})");
    // 7340544 = 0x700200 (macro 2), 7340032 = 0x700000 (macro 0).
    ProgramRun run = Macro({"delete", "0"});
    // Without --yes the delete exits 3 and names the profile file that uses the macro; the library
    // keeps all three macros.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("p2.Json uses macro 0 'macro_1' (message_text_2)"), std::string::npos)
        << run.err;
    EXPECT_EQ(Names().size(), 3u);
    run = Macro({"delete", "0", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "deleted 0\tmacro_1\t1 other profile(s) changed, current profile unchanged\n");
    const Json::Value keys = ParseJson(ReadWholeFile(folder + "/p2.Json"))["Device"][0]["KeyList"];
    // After the delete, macro 2 is renumbered to 1 (0x700100), and key 1, whose macro is gone,
    // takes its DefaultAssignment 1048832, which is 0x100100.
    EXPECT_EQ(keys[0]["Assignment"].asUInt(), 0x700100u);
    EXPECT_EQ(keys[1]["Assignment"].asUInt(), 0x100100u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"macro_2", "macro_3"}));
}

}  // namespace

// `record` refuses words it cannot use, rows the macro lacks and input
// devices it cannot read, before anything is recorded or saved.
TEST_F(MacroCommand, RecordRefusesWhatItCannotUse) {
    ASSERT_EQ(Macro({"new"}).exitCode, 0);
    struct Case {
        std::vector<std::string> words;
        int exitCode;
        const char* says;
    };
    // Bad or conflicting words exit 2 with a usage message, for example --for together with
    // --until-key, or an unknown key name; index 9 exits 2 naming the 9. A row the macro lacks, an
    // unreadable path and /dev/null, which opens but is not an input event device, exit 1.
    const Case cases[] = {
        {{"record"}, 2, "usage"},
        {{"record", "0"}, 2, "usage"},  // no device
        {{"record", "0", "--device", "/dev/null", "--for", "1", "--until-key", "esc"}, 2, "usage"},
        {{"record", "0", "--timing", "constant", "70000", "--device", "/dev/null"}, 2, "usage"},
        {{"record", "0", "--mode", "sideways", "--device", "/dev/null"}, 2, "usage"},
        {{"record", "0", "--device", "/dev/null", "--until-key", "nokey"}, 2, "usage"},
        {{"record", "9", "--device", "/dev/null"}, 2, "9"},
        {{"record", "0", "--mode", "after", "3", "--device", "/dev/null"}, 1, "no row 3"},
        {{"record", "0", "--device", "/nonexistent/event0", "--for", "1"}, 1, "cannot read"},
        {{"record", "0", "--device", "/dev/null", "--for", "1"}, 1, "not an input event device"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Macro(c.words);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.words.size() << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // After all the refusals, macro 0 still has no events.
    EXPECT_EQ(ParseJson(Macro({"list", "--json"}).out)["macros"][0]["events"].asInt(), 0);
}
