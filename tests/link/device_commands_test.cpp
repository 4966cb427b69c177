// The command functions against the simulated devices: chunking, offsets,
// result codes, locks and the light stream.
#include "link/device_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/debug_trace.h"
#include "link/result_codes.h"
#include "sim/sim_device.h"
#include "tests/sim/sim_link.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Mirrors the frame bytes the tests compare: command at byte 3, chunk length at byte 4, and the
// little-endian offset at bytes 5 and 6.
struct Chunk {
    uint8_t command, length;
    uint16_t offset;
    bool operator==(const Chunk&) const = default;
};

// Prints chunks readably when gtest reports a mismatch between expected and received frames.
std::ostream& operator<<(std::ostream& os, const Chunk& c) {
    return os << "{cmd " << int(c.command) << ", len " << int(c.length) << ", off " << c.offset
              << "}";
}

// A device on one connection with a link opened to it.
class Bench {
  public:
    // A receiver connection is reached through a SimulatedReceiver wrapping the device, while a
    // cable connection uses the device's own cable. In both cases conn_ points into a member, so
    // it stays valid for the bench's lifetime. Fast timeouts are set before opening so that
    // failing transactions end quickly.
    Bench(SimKind kind, int connection, SimOptions options = {}) : device_(kind, options) {
        link.SetTimeouts(FastTimeouts());
        if (connection == kConnectionReceiver) {
            receiver_ = std::make_unique<SimulatedReceiver>(device_);
            EXPECT_TRUE(receiver_->Plug());
            conn_ = &receiver_->Connection();
        } else {
            EXPECT_TRUE(device_.PlugCable());
            conn_ = &device_.Cable();
        }
        EXPECT_TRUE(OpenLinkOn(link, kind, *conn_, connection));
    }
    // Closes both interfaces because the bench does not record which of the two the link opened.
    ~Bench() {
        link.WiredInterface().Close();
        link.ReceiverInterface().Close();
    }
    // Decodes every frame the simulated port received since the last call, then clears the port.
    // Each check therefore sees only the frames sent by the calls that preceded it. Example: f[5]
    // = 0x00 and f[6] = 0x04 give offset 1024.
    std::vector<Chunk> Frames() {
        std::vector<Chunk> chunks;
        for (const SimFrame& f : conn_->Port().ReceivedFrames())
            chunks.push_back({f[3], f[4], static_cast<uint16_t>(f[5] | (f[6] << 8))});
        conn_->Port().ClearReceivedFrames();
        return chunks;
    }
    void SetFaults(const SimFaults& faults) { conn_->Port().SetFaults(faults); }
    SimulatedDevice& Device() { return device_; }

    DeviceLink link;

  private:
    SimulatedDevice device_;
    std::unique_ptr<SimulatedReceiver> receiver_;
    SimConnection* conn_ = nullptr;
};

// The 34-byte info block goes in one frame on a mouse cable, but in chunks of 24 and 10 on the
// receiver. The mouse pad also gets 24-byte chunks on its cable, so the chunk size depends on more
// than the connection.
TEST(DeviceCommands, InfoBlockChunksFollowTheLinksChunkSize) {
    struct Case {
        SimKind kind;
        int connection;
        std::vector<Chunk> frames;
    } cases[] = {
        {SimKind::Mouse, kConnectionCable, {{3, 34, 0}}},
        {SimKind::Mouse, kConnectionReceiver, {{3, 24, 0}, {3, 10, 24}}},
        {SimKind::MousePad, kConnectionCable, {{3, 24, 0}, {3, 10, 24}}},
    };
    for (const Case& c : cases) {
        Bench bench(c.kind, c.connection);
        // Bytes 0 and 1 of the info block, 0xAA and 0x55, confirm that the data came from the
        // simulated firmware rather than the zeroed buffer.
        uint8_t info[kInfoBlockSize] = {};
        ASSERT_EQ(ReadInfoBlock(bench.link, info), kResultOk);
        EXPECT_EQ(bench.Frames(), c.frames) << SimKindName(c.kind);
        EXPECT_EQ(info[0], 0xAA);
        EXPECT_EQ(info[1], 0x55);
    }
}

TEST(DeviceCommands, TableChunkingBlocksAndOffsets) {
    Bench cable(SimKind::Keyboard, kConnectionCable);
    ASSERT_TRUE(cable.link.SetTableLength(120));
    const Bytes table(120, 0x20);
    ASSERT_EQ(WriteKeyTable(cable.link, table.data(), 0), kResultOk);
    // 120 bytes split into 56 + 56 + 8 at offsets 0, 56 and 112. Block 1 is refused with
    // kResultBadBlock before any frame is sent.
    EXPECT_EQ(cable.Frames(), (std::vector<Chunk>{{9, 56, 0}, {9, 56, 56}, {9, 8, 112}}));
    EXPECT_EQ(WriteKeyTable(cable.link, table.data(), 1), kResultBadBlock);
    EXPECT_TRUE(cable.Frames().empty());

    Bytes ledMap(64, 0xEE);
    ASSERT_EQ(ReadLedMap(cable.link, ledMap.data()), kResultOk);
    // The LED map is read as 40 bytes, so byte 40 of the 64-byte buffer keeps its 0xEE.
    EXPECT_EQ(cable.Frames(), (std::vector<Chunk>{{27, 40, 0}}));
    EXPECT_EQ(ledMap[40], 0xEE);

    const Bytes colours(30, 7);
    ASSERT_EQ(WriteLightTable(cable.link, colours.data(), colours.size(), 2, 512), kResultOk);
    // The block number is scaled by the given block size to form the offset: block 2 of 512 gives
    // offset 1024. The 30 bytes fit in one frame.
    EXPECT_EQ(cable.Frames(), (std::vector<Chunk>{{11, 30, 1024}}));

    Bench receiver(SimKind::Mouse, kConnectionReceiver);
    const Bytes shoot(130, 0);
    ASSERT_EQ(WriteShootData(receiver.link, shoot.data(), shoot.size()), kResultOk);
    // The 130 shot bytes go as 56 + 56 + 18, even though this link runs through the receiver.
    EXPECT_EQ(receiver.Frames(), (std::vector<Chunk>{{23, 56, 0}, {23, 56, 56}, {23, 18, 112}}));
    // A zero-length settings write succeeds without sending any frame.
    EXPECT_EQ(WriteSettings(receiver.link, shoot.data(), 0, 0), kResultOk);  // nothing to send
    EXPECT_TRUE(receiver.Frames().empty());
}

TEST(DeviceCommands, ResultCodesOfRefusalsAndTransport) {
    Bench bench(SimKind::Mouse, kConnectionReceiver);
    SimFaults faults;
    // Refusal codes are injected for successive read-status requests. The expected results show
    // 0xFF mapping to kResultDeviceRefused and 0xFE to kResultDeviceBusy. The third request is
    // answered normally.
    faults.refusals = {{kCmdReadStatus, 0, 0xFF}, {kCmdReadStatus, 1, 0xFE}};
    bench.SetFaults(faults);
    uint8_t status[2];
    EXPECT_EQ(ReadStatus(bench.link, status, 2, 0), kResultDeviceRefused);
    EXPECT_EQ(ReadStatus(bench.link, status, 2, 0), kResultDeviceBusy);
    EXPECT_EQ(ReadStatus(bench.link, status, 2, 0), kResultOk);
    // With the radio unreachable, both plain commands and OpenTransfer report the receiver's
    // refusal rather than a device code.
    bench.Device().SetRadioReachable(false);
    EXPECT_EQ(ReadStatus(bench.link, status, 2, 0), kResultReceiverRefused);
    EXPECT_EQ(OpenTransfer(bench.link), kResultReceiverRefused);
    bench.Device().SetRadioReachable(true);
    faults = {};
    // A device that never replies yields kResultNoReply.
    faults.noReply = true;
    bench.SetFaults(faults);
    EXPECT_EQ(ReadStatus(bench.link, status, 2, 0), kResultNoReply);
}

// The link hands on a reply whose echo never matched; the command functions
// do not count it as an answer: a write the device never confirmed is not done.
TEST(DeviceCommands, AReplyEchoingAnotherCommandIsNoReply) {
    Bench bench(SimKind::Mouse, kConnectionCable);
    SimFaults faults;
    // Both attempts of the transaction get a wrong echo, so the write is reported as not answered.
    faults.wrongEchoes = 2;  // the transaction's two attempts
    bench.SetFaults(faults);
    const uint8_t block[4] = {1, 2, 3, 4};
    EXPECT_EQ(WriteSettings(bench.link, block, sizeof block, 0), kResultNoReply);
    uint8_t status[2];
    faults.wrongEchoes = 2;
    bench.SetFaults(faults);
    EXPECT_EQ(ReadStatus(bench.link, status, 2, 0), kResultNoReply);
    faults.wrongEchoes = 1;  // the retry gets the right echo
    bench.SetFaults(faults);
    EXPECT_EQ(ReadStatus(bench.link, status, 2, 0), kResultOk);
    // A paused link reads nothing and still counts as answered.
    bench.link.SetPaused(true);
    // SetPaused makes the transaction skip the device entirely, yet OpenTransfer still returns
    // kResultOk.
    EXPECT_EQ(OpenTransfer(bench.link), kResultOk);
}

TEST(DeviceCommands, AReadFailingMidwayLeavesTheInfoBlockUntouched) {
    Bench bench(SimKind::Mouse, kConnectionReceiver);
    SimFaults faults;
    // Index 1 refuses the second chunk, which on the receiver is the chunk at offset 24.
    faults.refusals = {{kCmdReadInfoBlock, 1, 0xFF}, {kCmdReadSettings, 1, 0xFF}};
    bench.SetFaults(faults);
    Bytes info(kInfoBlockSize, 0xEE);
    // The info block is filled only once every chunk has arrived, so a failure leaves all 0xEE in
    // place.
    EXPECT_EQ(ReadInfoBlock(bench.link, info.data()), kResultDeviceRefused);
    EXPECT_EQ(info, Bytes(kInfoBlockSize, 0xEE));
    // Other reads keep what arrived before the failing chunk.
    Bytes settings(40, 0xEE);
    EXPECT_EQ(ReadSettings(bench.link, settings.data(), settings.size(), 0), kResultDeviceRefused);
    const SimMemory memory = bench.Device().Firmware().Memory();
    // Settings reads copy each chunk as it arrives: the first 24 bytes match the firmware, and
    // byte 24 onward stays 0xEE.
    EXPECT_TRUE(std::equal(settings.begin(), settings.begin() + 24, memory.settings.begin()));
    EXPECT_EQ(settings[24], 0xEE);
}

TEST(DeviceCommands, QueryWirelessAndTheCloseTransferPause) {
    Bench cable(SimKind::Mouse, kConnectionCable);
    // On the cable, QueryWireless answers true without sending anything.
    EXPECT_TRUE(QueryWireless(cable.link));
    EXPECT_TRUE(cable.Frames().empty());
    const auto start = Clock::now();
    EXPECT_EQ(CloseTransfer(cable.link), kResultOk);
    // CloseTransfer succeeds but takes at least 10 ms.
    EXPECT_GE(Clock::now() - start, 10ms);

    Bench receiver(SimKind::Keyboard, kConnectionReceiver);
    EXPECT_TRUE(QueryWireless(receiver.link));
    // Through the receiver, QueryWireless sends one 0xAA frame with no data and turns false once
    // the radio is unreachable.
    EXPECT_EQ(receiver.Frames(), (std::vector<Chunk>{{0xAA, 0, 0}}));
    receiver.Device().SetRadioReachable(false);
    EXPECT_FALSE(QueryWireless(receiver.link));
}

TEST(DeviceCommands, TwoThreadsInterleaveWholeFramesOnOneLink) {
    Bench bench(SimKind::Keyboard, kConnectionCable);
    uint8_t info[kInfoBlockSize];
    ASSERT_EQ(ReadInfoBlock(bench.link, info), kResultOk);
    // The table length is derived from the info block's key-slot count times 3. The reader
    // therefore compares only that many bytes of the factory key table.
    ASSERT_TRUE(bench.link.SetTableLength(info[kInfoKeySlotsByte] * 3u));
    const SimMemory factory = bench.Device().Firmware().Memory();
    const Bytes expectedTable(factory.keyTable.begin(),
                              factory.keyTable.begin() + bench.link.TableLength());
    Bytes block(45);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i + 3);
    // The threads take no lock here, so the command functions must serialise whole transactions
    // themselves. Zero checksum errors show that no frame was mixed with bytes of another.
    std::atomic<int> failures{0};
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i)
            if (WriteSettings(bench.link, block.data(), block.size(), 25) != kResultOk)
                ++failures;
    });
    std::thread reader([&] {
        for (int i = 0; i < 20; ++i) {
            Bytes table(512, 0);
            if (ReadKeyTable(bench.link, table.data()) != kResultOk ||
                !std::equal(expectedTable.begin(), expectedTable.end(), table.begin()))
                ++failures;
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(bench.Device().Firmware().Stats().checksumErrors, 0);
    const SimMemory memory = bench.Device().Firmware().Memory();
    // The last of the 20 identical writes leaves the 45 bytes at settings offset 25.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory.settings.begin() + 25));
}

TEST(DeviceCommands, LightCommandsDoNotWaitForTheCommandLock) {
    Bench bench(SimKind::Keyboard, kConnectionCable);
    std::atomic<bool> release{false};
    // Holds the command lock until release is set. The 20 ms sleep after this gives the holder
    // time to take it.
    std::thread holder([&] {
        std::lock_guard lock(bench.link.CommandLock());
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    std::this_thread::sleep_for(20ms);
    const Bytes frame(60, 0x33);
    // The light stream and light-table writes complete while the command lock is held by another
    // thread.
    EXPECT_EQ(StreamLight(bench.link, frame.data(), frame.size()), kResultOk);
    EXPECT_EQ(WriteLightTable(bench.link, frame.data(), frame.size(), 0, 512), kResultOk);
    // 99 is a sentinel meaning ReadSettings has not yet returned.
    std::atomic<int> settingsResult{99};
    std::thread blocked([&] {
        uint8_t active;
        settingsResult = ReadSettings(bench.link, &active, 1, 0);
    });
    std::this_thread::sleep_for(30ms);
    // After 30 ms, ReadSettings is still blocked on the command lock. It finishes with kResultOk
    // once the holder lets go.
    EXPECT_EQ(settingsResult, 99);  // still waiting for the command lock
    release = true;
    holder.join();
    blocked.join();
    EXPECT_EQ(settingsResult, kResultOk);
}

TEST(DeviceCommands, LightStreamSkipsChunksWhileTheLinkIsBusy) {
    Bench bench(SimKind::Keyboard, kConnectionCable);
    std::vector<std::string> traces;
    std::mutex traceMutex;
    SetDebugTraceSink([&](std::string_view t) {
        std::lock_guard lock(traceMutex);
        traces.emplace_back(t);
    });
    SimFaults slow;
    // A 150 ms reply delay keeps the other thread's ReadStatus transaction in progress, so Busy()
    // stays true long enough to observe.
    slow.replyDelayMs = 150;
    bench.SetFaults(slow);
    std::thread other([&] {
        uint8_t status[6];
        EXPECT_EQ(ReadStatus(bench.link, status, 6, 0), kResultOk);
    });
    while (!bench.link.Busy())
        std::this_thread::sleep_for(1ms);
    const Bytes frame(100, 0x77);  // two chunks on the cable
    // While the link is busy, each chunk is dropped with one trace line instead of waiting. The
    // call still returns kResultOk.
    EXPECT_EQ(StreamLight(bench.link, frame.data(), frame.size()), kResultOk);
    other.join();
    SetDebugTraceSink(nullptr);
    EXPECT_EQ(std::count(traces.begin(), traces.end(), "放弃灯光数据"), 2);
    EXPECT_EQ(bench.Device().Firmware().Memory().lightFrame[0], 0);  // nothing was streamed
    // Frames() also holds the ReadStatus frame from the other thread, so only the absence of
    // stream-light commands is checked.
    for (const Chunk& c : bench.Frames())
        EXPECT_NE(c.command, kCmdStreamLight);
}

}  // namespace
