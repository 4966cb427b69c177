// The transfer bracket against the simulated mouse: which result wins, which
// steps run, and that the bracket is closed whatever happens inside it.
#include "devices/transfer_bracket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/device_commands.h"
#include "link/result_codes.h"
#include "sim/sim_device.h"
#include "tests/sim/sim_link.h"

namespace {

class BracketOnMouse : public testing::Test {
  protected:
    // Each test starts with the cable plugged in and an open link with short timeouts, so that
    // refused or unanswered commands fail quickly.
    void SetUp() override {
        ASSERT_TRUE(mouse_.PlugCable());
        link_.SetTimeouts(FastTimeouts());
        ASSERT_TRUE(OpenLinkOn(link_, SimKind::Mouse, mouse_.Cable(), kConnectionCable));
    }
    // Counts the frames the mouse received whose byte 3 equals the given command.
    int FramesOf(uint8_t command) {
        int n = 0;
        for (const SimFrame& f : mouse_.Cable().Port().ReceivedFrames())
            n += f[3] == command;
        return n;
    }

    SimulatedDevice mouse_{SimKind::Mouse, SimOptions{}};
    DeviceLink link_;
};

TEST_F(BracketOnMouse, TheFirstFailureWinsAndTheBracketIsAlwaysClosed) {
    // Three steps that reach the mouse: read the information block, write and
    // read back a settings byte. Step 2 can be made to fail without any I/O
    // (a key-table block other than 0 gives −201 at once).
    struct Case {
        std::string name;
        std::vector<SimRefusal> refusals;
        bool step2Fails;
        int unreachableBeforeStep;  // 0: always reachable; 1-3: the check before that step fails
        // The result RunTransfer must return, and the number of steps it must have started.
        int result;
        int stepsRun;
    } cases[] = {
        {"all taken", {}, false, 0, kResultOk, 3},
        {"a refused step ends the steps",
         {{kCmdWriteSettings, 0, 0xFF}},
         false,
         0,
         kResultDeviceRefused,
         2},
        {"a busy step", {{kCmdReadSettings, 0, 0xFE}}, false, 0, kResultDeviceBusy, 3},
        {"a refused open runs no step",
         {{kCmdOpenTransfer, 0, 0xFF}},
         false,
         0,
         kResultDeviceRefused,
         0},
        {"a refused close after good steps",
         {{kCmdCloseTransfer, 0, 0xFE}},
         false,
         0,
         kResultDeviceBusy,
         3},
        {"a step's failure before the close's",
         {{kCmdCloseTransfer, 0, 0xFE}},
         true,
         0,
         kResultBadBlock,
         2},
        {"out of reach between steps", {}, false, 2, kResultNoReply, 1},
        {"out of reach before the last step", {}, false, 3, kResultNoReply, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimFaults faults;
        faults.refusals = c.refusals;
        // Each case installs only its own refusals and clears the frames the previous case left.
        mouse_.SetCableFaults(faults);
        mouse_.Cable().Port().ClearReceivedFrames();
        int checks = 0, run = 0;
        uint8_t info[kInfoBlockSize] = {};
        const uint8_t written = 42, *source = &written;
        uint8_t readBack = 0;
        const int r = RunTransfer(
            link_,
            [&] { return c.unreachableBeforeStep == 0 || ++checks < c.unreachableBeforeStep + 1; },
            {[&] { return ++run, ReadInfoBlock(link_, info); },
             [&] {
                 // The comma expression counts the step as run before its result is returned.
                 return ++run, c.step2Fails ? WriteKeyTable(link_, source, 1)
                                            : WriteSettings(link_, source, 1, 100);
             },
             [&] { return ++run, ReadSettings(link_, &readBack, 1, 100); }});
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(run, c.stepsRun);
        // The open and the close are each sent exactly once in every case, even when the open is
        // refused or the mouse goes out of reach.
        EXPECT_EQ(FramesOf(kCmdOpenTransfer), 1);
        EXPECT_EQ(FramesOf(kCmdCloseTransfer), 1);
        // When the close itself is refused, the simulated firmware's transfer state is not
        // checked.
        if (c.refusals.empty() || c.refusals[0].command != kCmdCloseTransfer) {
            EXPECT_FALSE(mouse_.Firmware().TransferOpen());
        }
        // The byte read back is compared only when every step succeeded.
        if (c.result == kResultOk) {
            EXPECT_EQ(readBack, written);
        }
    }
}

TEST_F(BracketOnMouse, NothingIsSentWhenTheMouseIsOutOfReachAtTheStart) {
    mouse_.Cable().Port().ClearReceivedFrames();
    bool ran = false;
    // A reachability check that fails at once must yield kResultNoReply before any frame, even the
    // open, is sent.
    EXPECT_EQ(RunTransfer(link_, [] { return false; }, {[&] { return ran = true, kResultOk; }}),
              kResultNoReply);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(mouse_.Cable().Port().ReceivedFrames().empty());
}

}  // namespace
