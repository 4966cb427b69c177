/*
 * These are the helpers shared by the tests of the mouse, mousepad and profile commands.
 * MouseProgram::Run starts r730ctl through env with XDG_DATA_HOME set to the object's temporary
 * folder, the simulate option and its state file, and Json adds --json and parses what the run
 * prints. DeviceArea, SetKeyTable and Profile read or change the state file and the selected
 * profile file between runs, which is how tests see what a run left behind. RunMouseInProcess and
 * SimSpecs serve the tests that build the simulated devices in the test process and call the mouse
 * command directly.
 */
#include "tests/cli/mouse_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli/mouse_command.h"
#include "devices/device_kind.h"

Json::Value ParseJson(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    std::string errors;
    // EXPECT rather than ASSERT, so a parse failure marks the test as failed but still returns
    // whatever was parsed, and the calling test goes on.
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, &errors))
        << errors << text;
    return v;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    // Reads two characters at a time, and an odd last character is dropped: "1a0" gives the single
    // byte 0x1a. A pair that is not hex makes std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

ProgramRun MouseProgram::Run(const std::vector<std::string>& mouseArgs) const {
    // env sets XDG_DATA_HOME for the child process only, which keeps each MouseProgram's profiles
    // in its own temporary folder. The state file carries the simulated memory from one run to the
    // next.
    std::vector<std::string> args = {"XDG_DATA_HOME=" + home_.Path(), R730CTL, simulate_,
                                     "--sim-state", State()};
    args.emplace_back(device_);
    args.insert(args.end(), mouseArgs.begin(), mouseArgs.end());
    return RunProgram("env", args);
}

Json::Value MouseProgram::Json(const std::vector<std::string>& mouseArgs, int expectedCode) const {
    std::vector<std::string> args = mouseArgs;
    args.emplace_back("--json");
    const ProgramRun run = Run(args);
    // A wrong exit code is reported, but the output is still parsed and returned.
    EXPECT_EQ(run.exitCode, expectedCode) << run.err;
    return ParseJson(run.out);
}

std::vector<uint8_t> MouseProgram::DeviceArea(const char* area) const {
    const Json::Value state = ParseJson(ReadWholeFile(State()));
    // A device or area that is not in the state file reads as an empty string, which gives an
    // empty vector, so a later at() throws instead of reading past the end.
    return FromHex(state["devices"][device_][area].asString());
}

void MouseProgram::SetKeyTable(uint8_t slots, const std::vector<uint8_t>& table) const {
    if (!std::filesystem::exists(State())) {
        // A list run creates the state file with factory memory when none exists yet. Because
        // ASSERT is used inside a void function, a failure returns early.
        ASSERT_EQ(RunProgram(R730CTL, {simulate_, "--sim-state", State(), "list"}).exitCode, 0);
    }
    Json::Value state = ParseJson(ReadWholeFile(State()));
    Json::Value& mouse = state["devices"]["mouse"];
    std::vector<uint8_t> info = FromHex(mouse["info"].asString());
    ASSERT_GT(info.size(), 5u);
    info[5] = slots;
    auto hex = [](const std::vector<uint8_t>& bytes) {
        std::string text;
        char pair[3];
        for (uint8_t b : bytes) {
            // Three bytes hold two hex digits and the terminating null, and %02x keeps leading
            // zeros so every byte takes exactly two characters.
            std::snprintf(pair, sizeof pair, "%02x", b);
            text += pair;
        }
        return text;
    };
    mouse["info"] = hex(info);
    mouse["key_table"] = hex(table);
    WriteWholeFile(State(), Json::writeString(Json::StreamWriterBuilder(), state));
}

std::string SelectedProfilePath(const std::string& home, const std::string& deviceFolder) {
    const std::string folder = home + deviceFolder;
    const Json::Value list = ParseJson(ReadWholeFile(folder + "/ProfileList.ini"));
    // profileselect indexes profilelist, and the entry's profileUUID names the file with a ".Json"
    // ending.
    const Json::Value& entry = list["profilelist"][list["profileselect"].asUInt()];
    return folder + "/" + entry["profileUUID"].asString() + ".Json";
}

Json::Value MouseProgram::Profile() const {
    // Known device kinds use their own folder name, which can differ from the command word. An
    // unknown word is used as the folder name as it stands.
    const DeviceKindRow* kind = KindOfName(device_);
    const std::string folder =
        std::string("/R730-VXT-1K Gaming Mouse/") + (kind ? kind->FolderName() : device_.c_str());
    return ParseJson(ReadWholeFile(SelectedProfilePath(home_.Path(), folder)))["Device"][0];
}

Captured RunMouseInProcess(std::vector<std::string> args) {
    // "mouse" becomes the first argument. The argv pointers point into args, which is not changed
    // again while the lambda runs.
    args.insert(args.begin(), "mouse");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return CaptureOutput([&](std::FILE* out, std::FILE* err) {
        return RunMouseCommand(static_cast<int>(argv.size()), argv.data(), 1, out, err);
    });
}

std::vector<SimDeviceSpec> SimSpecs(const char* list) {
    std::vector<SimDeviceSpec> specs;
    std::string error;
    // A list the parser rejects fails the test but still returns the specs it filled.
    EXPECT_TRUE(ParseSimulateList(list, specs, error)) << error;
    return specs;
}
