// r730ctl monitor: arrivals, removals and connection switches, printed as they
// happen, in this process and through the program.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <sstream>

#include "cli/device_monitor.h"
#include "sim/sim_device.h"
#include "tests/cli/line_reader.h"
#include "tests/cli/run_program.h"
#include "tests/cli/running_program.h"

namespace {

using Lines = std::vector<std::string>;

// The line of an interface of the mouse, by entry, without its path.
std::string EntryHead(char sign, int index) {
    // Entries 4 and 5 are the mouse's two interfaces over the cable (product 226e) and 6 and 7 its
    // two over the receiver (226f); at() throws for any other index, so a mistyped entry fails the
    // test rather than comparing against an empty line.
    static const std::map<int, std::string> kEntries = {
        {4, "mouse command 320f:226e mi 1 col 2 cable"},
        {5, "mouse companion 320f:226e mi 0 col 3 cable"},
        {6, "mouse command 320f:226f mi 1 col 2 receiver"},
        {7, "mouse companion 320f:226f mi 0 col 3 receiver"}};
    // For example, EntryHead('+', 4) gives "+ 4 mouse command 320f:226e mi 1 col 2 cable".
    return std::string(1, sign) + " " + std::to_string(index) + " " + kEntries.at(index);
}

// The path goes last, after one space; the tests read it from the simulator after each plug rather
// than assuming a replugged interface keeps its old path.
std::string Entry(char sign, int index, const std::string& path) {
    return EntryHead(sign, index) + " " + path;
}

TEST(DeviceMonitor, PrintsEachChangeInTheOrderItHappens) {
    // The monitor prints into the pipe's writing end, and each Take(n) below reads the next n
    // lines from the other end.
    OutputPipe pipe;
    SimulatedDevice mouse(SimKind::Mouse, {});
    SimulatedReceiver receiver(mouse);
    DeviceMonitor monitor(pipe.Writer());
    // Started before anything is plugged, so every line that follows comes from a change made by
    // this test.
    monitor.Start();

    ASSERT_TRUE(mouse.PlugCable());
    std::string command = mouse.Cable().CommandPath(), companion = mouse.Cable().CompanionPath();
    // The command interface is printed before its companion.
    EXPECT_EQ(pipe.Lines().Take(2), (Lines{Entry('+', 4, command), Entry('+', 5, companion)}));

    // The receiver adds only its own two interfaces: no switch line, since the mouse is still
    // reached through the cable.
    ASSERT_TRUE(receiver.Plug());  // on the cable it stays
    const std::string radio = receiver.Connection().CommandPath();
    const std::string radioCompanion = receiver.Connection().CompanionPath();
    EXPECT_EQ(pipe.Lines().Take(2), (Lines{Entry('+', 6, radio), Entry('+', 7, radioCompanion)}));

    mouse.UnplugCable();  // the receiver stays: the mouse moves to it
    // The switch line comes between the two removals, after the command interface goes and before
    // its companion does.
    EXPECT_EQ(pipe.Lines().Take(3), (Lines{Entry('-', 4, command), "~ mouse cable -> receiver",
                                           Entry('-', 5, companion)}));

    ASSERT_TRUE(mouse.PlugCable());  // and back
    command = mouse.Cable().CommandPath();
    companion = mouse.Cable().CompanionPath();
    // The same order in reverse: the switch line sits between the two arrivals of the cable's
    // interfaces.
    EXPECT_EQ(pipe.Lines().Take(3), (Lines{Entry('+', 4, command), "~ mouse receiver -> cable",
                                           Entry('+', 5, companion)}));

    // The mouse is on the cable again, so removing the receiver gives plain removals with no
    // switch line.
    receiver.Unplug();
    EXPECT_EQ(pipe.Lines().Take(2), (Lines{Entry('-', 6, radio), Entry('-', 7, radioCompanion)}));
    // With no receiver left there is nothing to switch to, so only the two removals are printed.
    mouse.UnplugCable();
    EXPECT_EQ(pipe.Lines().Take(2), (Lines{Entry('-', 4, command), Entry('-', 5, companion)}));

    monitor.Stop();
    // A plug after Stop must produce nothing within the Next wait.
    ASSERT_TRUE(mouse.PlugCable());
    EXPECT_EQ(pipe.Lines().Next(200), std::nullopt);  // nothing after Stop
}

TEST(R730ctlMonitor, SimulatedDevicesArriveFirstAndTheRunEndsOnTime) {
    const auto start = std::chrono::steady_clock::now();
    // The mouse is simulated on both cable and receiver, and "--for 1" bounds the run so the
    // program ends by itself.
    const ProgramRun run = RunProgram(R730CTL, {"--simulate=mouse@both", "monitor", "--for", "1"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream text(run.out);
    Lines lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(WithoutPath(line));
    // The devices already present at start are printed as four arrivals, and no switch line
    // follows.
    EXPECT_EQ(lines,
              (Lines{EntryHead('+', 4), EntryHead('+', 5), EntryHead('+', 6), EntryHead('+', 7)}));
    // The run lasts at least the second asked for; the upper bound is loose enough for process
    // start and exit.
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(R730ctlMonitor, SigintAndSigtermEndTheRunNormally) {
    // Each signal gets its own folder and its own run, so one signal's state file cannot satisfy
    // the other's check.
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        const std::string state = folder.File("state.json");
        // The state file lives in the temporary folder so the check at the end can see that it was
        // written.
        RunningProgram program(R730CTL, {"--simulate=headset", "--sim-state", state, "monitor"});
        // Each line reaches the pipe as it is printed.
        const std::optional<std::string> first = program.Out().Next(5000);
        // Waiting for this first line means the monitor is running before the signal is sent.
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(WithoutPath(*first), "+ 10 headset command 0c76:1630 mi 3 col 0 cable");
        ASSERT_TRUE(program.Signal(signal));
        const ProgramRun run = program.Wait();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The arrival line was already taken through Out(), and nothing more is printed on the way
        // out.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folder.Names(), Lines{"state.json"});  // the run ended as runs end: state saved
    }
}

}  // namespace
