/*
 * Tests the DeviceLink transaction layer and the command-frame helpers against a scripted HID
 * node, which answers each written request through a handler given the request and its index.
 * OpenLink opens one interface under the I/O lock and marks the link opened on a chosen
 * connection. Transact and TransactQuiet are then driven through echoes, wrong echoes, refusals,
 * failed or stalled writes, and silence. TraceCapture installs the process-wide debug trace sink
 * for the life of one test and removes it afterwards. Timing expectations rest on the short
 * timeouts set by Short().
 */
#include "link/device_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "link/command_frame.h"
#include "link/debug_trace.h"
#include "link/result_codes.h"
#include "tests/link/scripted_interface.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Collects the debug texts of one test.
class TraceCapture {
  public:
    // The sink is global and the lambda captures this, so the destructor resets it before the
    // captured object goes away.
    TraceCapture() {
        SetDebugTraceSink([this](std::string_view t) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(t);
        });
    }
    ~TraceCapture() { SetDebugTraceSink(nullptr); }
    // Returns a copy taken under the mutex, since trace lines may come from the transacting
    // thread.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    size_t Count(const std::string& text) {
        auto lines = Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Accepts every write and answers it with one reply echoing the request.
ScriptedAnswer Echo(const Bytes& request, size_t) {
    return {VirtualWriteResult::Accepted, {ReplyTo(request)}};
}

// These values reappear as the lower bounds in the timing tests: 60 ms cable, 250 ms receiver, and
// 60 ms or 120 ms for quiet transactions.
LinkTimeouts Short() {
    LinkTimeouts t;
    t.wiredMs = 60;
    t.receiverMs = 250;
    t.quietWiredMs = 60;
    t.quietReceiverMs = 120;
    t.pauseBeforeReadMs = 1;
    return t;
}

// A link opened on a scripted node, the way the main window opens it.
struct OpenLink {
    ScriptedNode node;
    DeviceLink link;
    explicit OpenLink(ScriptedResponder::Handler handler, int connection = kConnectionCable)
        : node(std::move(handler)) {
        link.SetTimeouts(Short());
        // The interface is opened under the link's I/O lock. The opened flag and connection are
        // set afterwards; the not-opened test shows that Transact refuses to run while the flag is
        // off.
        std::lock_guard io(link.IoLock());
        HidInterface& hid =
            connection == kConnectionReceiver ? link.ReceiverInterface() : link.WiredInterface();
        EXPECT_TRUE(hid.Open(node.CommandPath(), true, true, true, false));
        link.SetOpened(true);
        link.SetConnection(connection);
    }
    int Transact(const Bytes& frame, uint8_t* reply) {
        size_t n = 0;
        return link.Transact(frame.data(), frame.size(), reply, 64, &n);
    }
};

// Builds an empty command frame, then pads it with 0xEE or cuts it to the requested length.
// Frame(0x0B, 70) thus gives a 70-byte buffer.
Bytes Frame(uint8_t command, size_t length = 64) {
    CommandFrame f{};
    BuildFrame(f, command, 0, 0, nullptr, 0);
    Bytes b(f.begin(), f.end());
    b.resize(length, 0xEE);
    return b;
}

TEST(CommandFrame, ChecksumCoversBytes3To63) {
    uint8_t frame[64] = {};
    std::fill(frame + 3, frame + 64, 0xFF);
    SetFrameChecksum(frame);
    // 61 bytes of 0xFF sum to 15555, which is 0x3CC3, stored low byte first in bytes 1 and 2.
    EXPECT_EQ(frame[1], 0xC3);
    EXPECT_EQ(frame[2], 0x3C);
    EXPECT_EQ(frame[0], 0);  // byte 0 is neither summed nor touched
}

TEST(CommandFrame, ReusedFrameKeepsThePreviousChunkBehindAShorterOne) {
    const Bytes first(56, 0x11), last(8, 0x22);
    CommandFrame f{};
    f.fill(0x77);
    // Byte 0 is 4, and the command, length and offset go to bytes 3 to 6, with offset 0x0100
    // stored as 00 01. Data starts at byte 8.
    BuildFrame(f, 6, 56, 0x0100, first.data(), first.size());
    EXPECT_EQ(f[0], 4);
    EXPECT_EQ(f[3], 6);
    EXPECT_EQ(f[4], 56);
    EXPECT_EQ(f[5], 0x00);
    EXPECT_EQ(f[6], 0x01);
    EXPECT_EQ(f[7], 0);
    // A refill with 8 bytes at 0x0138 (0x0100 + 56) overwrites only bytes 8 to 15. Bytes 16 to 63
    // keep the earlier chunk, and the checksum is recomputed over them.
    RefillFrame(f, 8, 0x0138, last.data(), last.size());
    EXPECT_EQ(f[4], 8);
    EXPECT_EQ(f[5], 0x38);
    EXPECT_EQ(f[8 + 7], 0x22);
    EXPECT_EQ(f[8 + 8], 0x11);  // left over from the first chunk
    EXPECT_EQ(f[63], 0x11);
    EXPECT_EQ(f[1] | (f[2] << 8), FrameChecksum(f.data()));
}

TEST(DeviceLinkSettings, TableLengthAndConnection) {
    DeviceLink link;
    EXPECT_EQ(link.TableLength(), 512);
    EXPECT_EQ(link.ChunkSize(), 24);
    EXPECT_FALSE(link.ViaReceiver());
    // Lengths above 512 are refused and leave the stored value alone. 0x10005 is accepted as 5,
    // which shows the length is cut to 16 bits before the check. 0xFFFF is then refused and 5
    // stays.
    struct {
        unsigned length;
        bool ok;
        uint16_t stored;
    } cases[] = {{513, false, 512},
                 {300, true, 300},
                 {512, true, 512},
                 {0x10005, true, 5},
                 {0xFFFF, false, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(link.SetTableLength(c.length), c.ok) << c.length;
        EXPECT_EQ(link.TableLength(), c.stored) << c.length;
    }
    // Connection 0 gives the same 56-byte chunk as the cable, while the receiver gives 24.
    link.SetConnection(kConnectionReceiver);
    EXPECT_TRUE(link.ViaReceiver());
    EXPECT_EQ(link.ChunkSize(), 24);
    link.SetConnection(kConnectionCable);
    EXPECT_FALSE(link.ViaReceiver());
    EXPECT_EQ(link.ChunkSize(), 56);
    link.SetConnection(0);
    EXPECT_EQ(link.ChunkSize(), 56);
}

TEST(DeviceLinkTransact, SendsExactly64BytesPaddedOrCut) {
    OpenLink t(Echo);
    uint8_t reply[64];
    const Bytes shortFrame = {4, 0x10, 0, 0x0A, 2};
    ASSERT_EQ(t.Transact(shortFrame, reply), kResultOk);
    const Bytes longFrame = Frame(0x0B, 70);
    ASSERT_EQ(t.Transact(longFrame, reply), kResultOk);
    // The short frame is sent zero-padded to 64 bytes and the 70-byte frame is cut to 64. Byte 3
    // of the reply carries the echoed command.
    const auto sent = t.node.Received();
    ASSERT_EQ(sent.size(), 2u);
    Bytes padded = shortFrame;
    padded.resize(64, 0);
    EXPECT_EQ(sent[0], padded);
    EXPECT_EQ(sent[1], Bytes(longFrame.begin(), longFrame.begin() + 64));
    EXPECT_EQ(reply[3], 0x0B);
    EXPECT_FALSE(t.link.Busy());
}

TEST(DeviceLinkTransact, NotOpenedOrPaused) {
    TraceCapture trace;
    OpenLink t(Echo);
    uint8_t reply[64] = {};
    size_t n = 99;
    t.link.SetOpened(false);
    // A link not marked opened returns kResultNoReply, sets the reply length to 0 and writes
    // nothing.
    EXPECT_EQ(t.link.Transact(Frame(1).data(), 64, reply, 64, &n), kResultNoReply);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(t.link.Busy());
    EXPECT_TRUE(t.node.Received().empty());

    t.link.SetOpened(true);
    t.link.SetPaused(true);
    // A paused Transact returns kResultOk without writing or tracing. TransactQuiet still sends.
    EXPECT_EQ(t.Transact(Frame(1), reply), kResultOk);
    EXPECT_TRUE(t.node.Received().empty());
    EXPECT_TRUE(trace.Lines().empty());
    // The light stream is not held back by the pause.
    EXPECT_EQ(t.link.TransactQuiet(Frame(18).data(), 64, reply, 64, &n), kResultOk);
    EXPECT_EQ(t.node.Received().size(), 1u);
    EXPECT_TRUE(trace.Lines().empty());
}

TEST(DeviceLinkTransact, WrongEchoIsRetriedOnce) {
    TraceCapture trace;
    OpenLink t([](const Bytes& request, size_t index) {
        // The first answer echoes command 0x33 and causes one retry. The second echoes 5 and
        // carries 0xAB as the first data byte, reply[8].
        return ScriptedAnswer{VirtualWriteResult::Accepted,
                              {index == 0 ? ReplyWithCommand(0x33) : ReplyTo(request, 0, {0xAB})}};
    });
    uint8_t reply[64];
    EXPECT_EQ(t.Transact(Frame(5), reply), kResultOk);
    EXPECT_EQ(t.node.Received().size(), 2u);
    EXPECT_EQ(reply[3], 5);
    EXPECT_EQ(reply[8], 0xAB);
    // Despite two writes, the line before the sent bytes and the line before the reply bytes each
    // appear once.
    EXPECT_EQ(trace.Count("命令"), 1u);
    EXPECT_EQ(trace.Count("返回"), 1u);
}

TEST(DeviceLinkTransact, SecondWrongEchoIsHandedOnAsRead) {
    OpenLink t([](const Bytes&, size_t index) {
        // Both answers echo the wrong command. After the second attempt, the last reply (0x41,
        // index 1) is handed on as a successful read.
        return ScriptedAnswer{VirtualWriteResult::Accepted,
                              {ReplyWithCommand(static_cast<uint8_t>(0x40 + index))}};
    });
    uint8_t reply[64];
    EXPECT_EQ(t.Transact(Frame(5), reply), kResultOk);
    EXPECT_EQ(t.node.Received().size(), 2u);
    EXPECT_EQ(reply[3], 0x41);
}

TEST(DeviceLinkTransact, ReceiverRefusalEndsAtOnceButIsAMismatchOnTheCable) {
    auto refuse = [](const Bytes&, size_t) {
        return ScriptedAnswer{VirtualWriteResult::Accepted, {ReplyWithCommand(0xAA)}};
    };
    uint8_t reply[64];
    OpenLink viaReceiver(refuse, kConnectionReceiver);
    // Through the receiver, a 0xAA reply ends the transaction at once with kResultReceiverRefused
    // after one write. On the cable it counts as a wrong echo, so it is retried and then handed on
    // as kResultOk.
    EXPECT_EQ(viaReceiver.Transact(Frame(3), reply), kResultReceiverRefused);
    EXPECT_EQ(viaReceiver.node.Received().size(), 1u);

    OpenLink cable(refuse, kConnectionCable);
    EXPECT_EQ(cable.Transact(Frame(3), reply), kResultOk);
    EXPECT_EQ(cable.node.Received().size(), 2u);

    size_t n = 0;
    OpenLink quiet(refuse, kConnectionReceiver);
    EXPECT_EQ(quiet.link.TransactQuiet(Frame(18).data(), 64, reply, 64, &n),
              kResultReceiverRefused);
}

TEST(DeviceLinkTransact, WriteFailureIsNotRetriedAndNotAnswered) {
    TraceCapture trace;
    // A failed write returns kResultWriteFailed after one attempt. Only the sent bytes are traced,
    // and the link is no longer busy.
    OpenLink t([](const Bytes&, size_t) { return ScriptedAnswer{VirtualWriteResult::Failed, {}}; });
    uint8_t reply[64];
    EXPECT_EQ(t.Transact(Frame(2), reply), kResultWriteFailed);
    EXPECT_EQ(t.node.Received().size(), 1u);
    EXPECT_EQ(trace.Count("命令"), 1u);
    EXPECT_EQ(trace.Count("返回"), 0u);
    EXPECT_FALSE(t.link.Busy());
}

TEST(DeviceLinkTransact, TimeoutsFollowTheConnection) {
    auto stall = [](const Bytes&, size_t) {
        return ScriptedAnswer{VirtualWriteResult::Stalled, {}};
    };
    uint8_t reply[64];
    size_t n = 0;
    struct Case {
        int connection;
        bool quiet;
        std::chrono::milliseconds expected;
    } cases[] = {{kConnectionCable, false, 60ms},
                 {kConnectionReceiver, false, 250ms},
                 {kConnectionCable, true, 60ms},
                 {kConnectionReceiver, true, 120ms}};
    // A stalled write waits the timeout for the connection and transaction kind, then fails. 150
    // ms of slack bounds the wait from above.
    for (const auto& c : cases) {
        OpenLink t(stall, c.connection);
        const auto start = Clock::now();
        const int r = c.quiet ? t.link.TransactQuiet(Frame(2).data(), 64, reply, 64, &n)
                              : t.Transact(Frame(2), reply);
        const auto elapsed = Clock::now() - start;
        EXPECT_EQ(r, kResultWriteFailed);
        EXPECT_GE(elapsed, c.expected);
        EXPECT_LT(elapsed, c.expected + 150ms);
    }
}

TEST(DeviceLinkTransact, MissingReplyIsAskedForTwiceThenNoReply) {
    OpenLink t([](const Bytes&, size_t) { return ScriptedAnswer{}; });
    uint8_t reply[64];
    const auto start = Clock::now();
    EXPECT_EQ(t.Transact(Frame(4), reply), kResultNoReply);
    // An unanswered request is written twice, each followed by a 60 ms read, so at least 120 ms
    // pass.
    EXPECT_GE(Clock::now() - start, 120ms);  // two reads of 60 ms
    EXPECT_EQ(t.node.Received().size(), 2u);
}

TEST(DeviceLinkTransactQuiet, WritesOnceAndReadsAtMostTwice) {
    TraceCapture trace;
    OpenLink t([](const Bytes& request, size_t) {
        // The first reply echoes command 0x01 and is skipped. The second read finds the echo of 18
        // without another write, and nothing is traced.
        return ScriptedAnswer{VirtualWriteResult::Accepted,
                              {ReplyWithCommand(0x01), ReplyTo(request)}};
    });
    uint8_t reply[64];
    size_t n = 0;
    EXPECT_EQ(t.link.TransactQuiet(Frame(18).data(), 64, reply, 64, &n), kResultOk);
    EXPECT_EQ(reply[3], 18);
    EXPECT_EQ(n, 64u);
    EXPECT_EQ(t.node.Received().size(), 1u);
    EXPECT_TRUE(trace.Lines().empty());

    OpenLink silent([](const Bytes&, size_t) { return ScriptedAnswer{}; });
    // With no answer, the quiet transaction still writes only once before returning
    // kResultNoReply.
    EXPECT_EQ(silent.link.TransactQuiet(Frame(18).data(), 64, reply, 64, &n), kResultNoReply);
    EXPECT_EQ(silent.node.Received().size(), 1u);
}

TEST(DeviceLinkTransact, TraceHasTheProgramsFormat) {
    TraceCapture trace;
    OpenLink t(Echo);
    Bytes frame(64);
    for (size_t i = 0; i < 64; ++i)
        frame[i] = static_cast<uint8_t>(i);
    uint8_t reply[64];
    ASSERT_EQ(t.Transact(frame, reply), kResultOk);
    const auto lines = trace.Lines();
    // Each direction produces a header line and two hex lines of 32 bytes. The first four groups
    // are separated by three spaces and the rest by two, for six lines in all.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "命令");
    EXPECT_EQ(lines[1],
              "00 01 02 03   04 05 06 07   08 09 0a 0b   0c 0d 0e 0f  10 11 12 13  14 15 16 17  "
              "18 19 1a 1b  1c 1d 1e 1f");
    EXPECT_EQ(lines[2].substr(0, 11), "20 21 22 23");
    EXPECT_EQ(lines[3], "返回");
    // The echo reply begins with byte 0 set to 4 and command 3 at byte 3.
    EXPECT_EQ(lines[4].substr(0, 11), "04 00 00 03");
}

TEST(DeviceLinkTransact, CloseFromAnotherThreadEndsAWaitingTransaction) {
    OpenLink t([](const Bytes&, size_t) { return ScriptedAnswer{}; });
    // A 10 s cable timeout means only the close can end the worker's wait within the 1 s bound.
    LinkTimeouts slow = Short();
    slow.wiredMs = 10000;
    t.link.SetTimeouts(slow);
    std::atomic<int> result{99};
    std::thread worker([&] {
        uint8_t reply[64];
        result = t.Transact(Frame(7), reply);
    });
    std::this_thread::sleep_for(50ms);
    const auto start = Clock::now();
    t.link.SetOpened(false);
    t.link.WiredInterface().Close();
    worker.join();
    EXPECT_LT(Clock::now() - start, 1000ms);
    EXPECT_NE(result, kResultOk);
}

TEST(DeviceLinkTransact, ConcurrentCommandsEachGetTheirOwnReply) {
    OpenLink t([](const Bytes& request, size_t) {
        // The responder copies request bytes 8 to 15 into the reply data. Each reply therefore
        // carries the thread number and frame index of its request.
        return ScriptedAnswer{
            VirtualWriteResult::Accepted,
            {ReplyTo(request, 0, Bytes(request.begin() + 8, request.begin() + 16))}};
    });
    constexpr int kThreads = 4, kFrames = 25;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int th = 0; th < kThreads; ++th) {
        threads.emplace_back([&, th] {
            for (int i = 0; i < kFrames; ++i) {
                CommandFrame f{};
                const uint8_t tag[2] = {static_cast<uint8_t>(th), static_cast<uint8_t>(i)};
                BuildFrame(f, static_cast<uint8_t>(0x10 + th), 2, 0, tag, 2);
                uint8_t reply[64] = {};
                size_t n = 0;
                // Each thread holds the command lock around its transaction, which keeps replies
                // paired with their requests. Exactly 100 writes show that no retry happened.
                std::lock_guard command(t.link.CommandLock());
                const int r = t.link.Transact(f.data(), f.size(), reply, 64, &n);
                if (r != kResultOk || reply[3] != f[3] || reply[8] != th || reply[9] != i)
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(t.node.Received().size(), static_cast<size_t>(kThreads * kFrames));
}

}  // namespace
