/*
 * Builds each device command as one or more frames, exchanges them over a DeviceLink and reduces
 * each exchange to one result code. Exchange holds the command or light lock around a single frame
 * and sends it through Transact or TransactQuiet. It treats a reply that echoes a different
 * command as no reply, then lets ResultOf read the status byte. ChunkedRead and ChunkedWrite split
 * a transfer into frames of at most the chunk size, each addressed at base plus its position, and
 * stop at the first frame that fails. The public functions only choose command, length, base,
 * chunk size and lock.
 */
#include "link/device_commands.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "link/command_frame.h"
#include "link/debug_trace.h"
#include "link/result_codes.h"

namespace {

// Light-table writes and the light stream serialise on Light, every other command on Command;
// frames under either lock still meet at the link's I/O lock inside the transaction.
enum class Lock { Command, Light };

// The common result rule over one reply.
int ResultOf(int transact, const uint8_t* reply) {
    if (transact != kResultOk)
        return transact;
    if (reply[kFrameStatusByte] == kReplyStatusRefused)
        return kResultDeviceRefused;
    if (reply[kFrameStatusByte] == kReplyStatusBusy)
        return kResultDeviceBusy;
    return kResultOk;
}

std::recursive_mutex& LockOf(DeviceLink& link, Lock lock) {
    return lock == Lock::Light ? link.LightLock() : link.CommandLock();
}

// True when the transaction read a reply that answers another command: the
// link hands such a reply on after its retries, but the device never answered
// this frame (a paused link reads nothing and counts as answered).
bool ForeignReply(int transact, size_t got, const CommandFrame& frame, const uint8_t* reply) {
    // Comparing got with the command byte's index keeps a short read from being judged by the
    // zero-filled rest of the reply buffer.
    return transact == kResultOk && got > kFrameCommandByte &&
           reply[kFrameCommandByte] != frame[kFrameCommandByte];
}

// One frame exchange under the command or light lock. A reply whose echo
// does not match counts as no reply: the command was not done.
int Exchange(DeviceLink& link, const CommandFrame& frame, uint8_t* reply, Lock lock,
             bool quiet = false) {
    // The lock is recursive, so a caller already holding it can nest exchanges; it spans only this
    // one frame, so another thread's frame may fall between two chunks of a transfer.
    std::lock_guard guard(LockOf(link, lock));
    size_t got = 0;
    const int r = quiet ? link.TransactQuiet(frame.data(), frame.size(), reply, kFrameSize, &got)
                        : link.Transact(frame.data(), frame.size(), reply, kFrameSize, &got);
    if (ForeignReply(r, got, frame, reply)) {
        DebugTrace("the reply echoes another command: no reply");
        return kResultNoReply;
    }
    return ResultOf(r, reply);
}

// A frame with zero count, zero offset and no payload, carrying just the command.
int Simple(DeviceLink& link, uint8_t command, Lock lock = Lock::Command) {
    CommandFrame frame{};
    BuildFrame(frame, command, 0, 0, nullptr, 0);
    uint8_t reply[kFrameSize] = {};
    return Exchange(link, frame, reply, lock);
}

// One chunked transfer: total bytes starting at device address base, sent as frames of at most
// chunk bytes, under lock.
struct Chunking {
    uint8_t command;
    size_t total;
    uint32_t base;
    size_t chunk;
    Lock lock = Lock::Command;
};

// A chunked read: each reply's payload goes to destination at the position.
int ChunkedRead(DeviceLink& link, const Chunking& c, uint8_t* destination) {
    CommandFrame frame{};
    BuildFrame(frame, c.command, 0, 0, nullptr, 0);
    // Example: total 34 with chunk 24 gives two frames, 24 bytes at base and 10 at base + 24;
    // chunk 56 gives one frame of 34.
    for (size_t pos = 0; pos < c.total; pos += c.chunk) {
        const size_t n = std::min(c.chunk, c.total - pos);
        // The frame built once before the loop is refilled with each chunk's count and address;
        // the address is narrowed to 16 bits.
        RefillFrame(frame, static_cast<uint8_t>(n), static_cast<uint16_t>(c.base + pos), nullptr,
                    0);
        uint8_t reply[kFrameSize] = {};
        const int r = Exchange(link, frame, reply, c.lock);
        if (r != kResultOk)
            return r;
        // At most n bytes are copied, so destination must hold total bytes and nothing past pos +
        // n is written.
        std::copy_n(reply + kFramePayloadOffset, std::min(n, kFrameMaxPayload), destination + pos);
    }
    return kResultOk;
}

// A chunked write; with `skipWhileBusy` (the light stream) a chunk is dropped
// while another transaction holds the link.
int ChunkedWrite(DeviceLink& link, const Chunking& c, const uint8_t* source, bool stream = false,
                 size_t* dropped = nullptr) {
    CommandFrame frame{};
    BuildFrame(frame, c.command, 0, 0, nullptr, 0);
    for (size_t pos = 0; pos < c.total; pos += c.chunk) {
        const size_t n = std::min(c.chunk, c.total - pos);
        // Busy is polled before each chunk; a skipped chunk still advances pos, so later chunks
        // keep their own addresses and the call can still return success.
        if (stream && link.Busy()) {
            DebugTrace("放弃灯光数据");
            if (dropped)
                ++*dropped;
            continue;
        }
        RefillFrame(frame, static_cast<uint8_t>(n), static_cast<uint16_t>(c.base + pos),
                    source + pos, n);
        uint8_t reply[kFrameSize] = {};
        const int r = Exchange(link, frame, reply, c.lock, stream);
        if (r != kResultOk)
            return r;
    }
    return kResultOk;
}

}  // namespace

int OpenTransfer(DeviceLink& link) {
    return Simple(link, kCmdOpenTransfer);
}

int CloseTransfer(DeviceLink& link) {
    // The pause comes before the lock is taken, so it does not hold up other threads' commands.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Simple(link, kCmdCloseTransfer);
}

int ReadInfoBlock(DeviceLink& link, uint8_t* destination) {
    // Gathered locally so destination stays untouched when any chunk fails.
    uint8_t gathered[kInfoBlockSize] = {};
    const int r =
        ChunkedRead(link, {kCmdReadInfoBlock, kInfoBlockSize, 0, link.ChunkSize()}, gathered);
    if (r == kResultOk)
        std::copy_n(gathered, kInfoBlockSize, destination);
    return r;
}

int WriteInfoBlock(DeviceLink& link, const uint8_t* source) {
    CommandFrame frame{};
    // Unlike the reads, the whole info block goes in a single frame whatever the chunk size.
    BuildFrame(frame, kCmdWriteInfoBlock, kInfoBlockSize, 0, source, kInfoBlockSize);
    uint8_t reply[kFrameSize] = {};
    return Exchange(link, frame, reply, Lock::Command);
}

int ReadSettings(DeviceLink& link, uint8_t* destination, size_t total, uint16_t base) {
    return ChunkedRead(link, {kCmdReadSettings, total, base, link.ChunkSize()}, destination);
}

int WriteSettings(DeviceLink& link, const uint8_t* source, size_t total, uint16_t base) {
    return ChunkedWrite(link, {kCmdWriteSettings, total, base, link.ChunkSize()}, source);
}

int ReadKeyTable(DeviceLink& link, uint8_t* destination) {
    return ChunkedRead(link, {kCmdReadKeyTable, link.TableLength(), 0, link.ChunkSize()},
                       destination);
}

int WriteKeyTable(DeviceLink& link, const uint8_t* source, int block) {
    if (block != 0)
        return kResultBadBlock;
    return ChunkedWrite(link, {kCmdWriteKeyTable, link.TableLength(), 0, link.ChunkSize()}, source);
}

int ReadLightTable(DeviceLink& link, uint8_t* destination, size_t total, int block,
                   size_t blockSize) {
    // Example: block 2 with blockSize 512 starts the transfer at address 1024.
    const auto base = static_cast<uint32_t>(block * blockSize);
    return ChunkedRead(link, {kCmdReadLightTable, total, base, link.ChunkSize()}, destination);
}

int WriteLightTable(DeviceLink& link, const uint8_t* source, size_t total, int block,
                    size_t blockSize) {
    const auto base = static_cast<uint32_t>(block * blockSize);
    return ChunkedWrite(link, {kCmdWriteLightTable, total, base, link.ChunkSize(), Lock::Light},
                        source);
}

int StreamLight(DeviceLink& link, const uint8_t* source, size_t total, size_t* dropped) {
    // The only caller passing stream as true, which turns on the busy skip and the quiet
    // transaction.
    return ChunkedWrite(link, {kCmdStreamLight, total, 0, link.ChunkSize(), Lock::Light}, source,
                        true, dropped);
}

int WriteMacroData(DeviceLink& link, const uint8_t* source, size_t total) {
    return ChunkedWrite(link, {kCmdWriteMacroData, total, 0, link.ChunkSize()}, source);
}

int WriteShootData(DeviceLink& link, const uint8_t* source, size_t total) {
    // Ignores the link's chunk size: 56 bytes per frame on the cable and through the receiver
    // alike.
    return ChunkedWrite(link, {kCmdWriteShootData, total, 0, kShootChunkSize}, source);
}

int ReadStatus(DeviceLink& link, uint8_t* destination, uint8_t count, uint16_t offset) {
    CommandFrame frame{};
    // Count and offset travel in the frame header; the copy below is capped at the payload
    // capacity.
    BuildFrame(frame, kCmdReadStatus, count, offset, nullptr, 0);
    uint8_t reply[kFrameSize] = {};
    const int r = Exchange(link, frame, reply, Lock::Command);
    if (r == kResultOk)
        std::copy_n(reply + kFramePayloadOffset, std::min<size_t>(count, kFrameMaxPayload),
                    destination);
    return r;
}

int ReadLedMap(DeviceLink& link, uint8_t* destination) {
    // Integer division: the default table length of 512 reads 170 bytes.
    return ChunkedRead(link, {kCmdReadLedMap, link.TableLength() / 3u, 0, link.ChunkSize()},
                       destination);
}

int EnterLightControl(DeviceLink& link) {
    return Simple(link, kCmdEnterLightControl);
}

bool QueryWireless(DeviceLink& link) {
    // On the cable there is nothing to ask, so the answer is true without any exchange.
    if (!link.ViaReceiver())
        return true;
    CommandFrame frame{};
    BuildFrame(frame, kCmdQueryWireless, 0, 0, nullptr, 0);
    uint8_t reply[kFrameSize] = {};
    // Same lock and foreign-reply test as Exchange, but the bool also needs 0xFF in the first
    // payload byte; a paused link leaves reply zero-filled, so through the receiver it yields
    // false.
    std::lock_guard guard(link.CommandLock());
    size_t got = 0;
    const int r = link.Transact(frame.data(), frame.size(), reply, kFrameSize, &got);
    return r == kResultOk && !ForeignReply(r, got, frame, reply) &&
           reply[kFramePayloadOffset] == 0xFF && reply[kFrameStatusByte] != kReplyStatusRefused &&
           reply[kFrameStatusByte] != kReplyStatusBusy;
}
