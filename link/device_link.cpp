/*
 * Implements the DeviceLink transactions: a command frame is copied into a zero-padded frame
 * buffer and written to the cable or receiver interface chosen by the connection flag. It is then
 * answered by a read that must echo the frame's command byte. Transact sends the frame again once
 * on a mismatched echo, while TransactQuiet writes once and reads up to twice. Both mark the link
 * busy for their whole run, which the light stream polls to skip chunks.
 */
#include "link/device_link.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "link/command_frame.h"
#include "link/debug_trace.h"
#include "link/result_codes.h"

namespace {

// Longer frames are cut to the frame size and shorter ones padded with zeros, so every write has
// the full frame length.
void CopyFrame(const uint8_t* frame, size_t frameLength, uint8_t* out64) {
    const size_t n = std::min(frameLength, kFrameSize);
    std::copy_n(frame, n, out64);
    std::fill(out64 + n, out64 + kFrameSize, uint8_t{0});
}

// Marks the link busy for the life of one transaction.
class BusyScope {
  public:
    explicit BusyScope(std::atomic<bool>& busy) : busy_(busy) { busy_ = true; }
    // Clears the flag on every return path, early failures included.
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    std::atomic<bool>& busy_;
};

}  // namespace

DeviceLink::~DeviceLink() {
    Close();
}

void DeviceLink::Close() {
    opened_ = false;
    wired_.Close();
    receiver_.Close();
}

// Narrowed to 16 bits before the check; a rejected value such as 600 returns false and leaves the
// stored length as it was.
bool DeviceLink::SetTableLength(unsigned length) {
    const auto value = static_cast<uint16_t>(length);
    if (value > kMaxTableLength)
        return false;
    tableLength_ = value;
    return true;
}

// Switches both the interface Current returns and the chunk size the commands split transfers by.
void DeviceLink::SetConnection(int kind) {
    if (kind == kConnectionReceiver) {
        viaReceiver_ = true;
        chunkSize_ = kChunkReceiver;
    } else {
        viaReceiver_ = false;
        chunkSize_ = kChunkWired;
    }
}

void DeviceLink::TraceFrame(const char* title, const uint8_t* frame64) {
    DebugTrace(title);
    DebugTrace(FormatTraceLine(frame64));
    DebugTrace(FormatTraceLine(frame64 + 32));
}

int DeviceLink::Transact(const uint8_t* frame, size_t frameLength, uint8_t* reply,
                         size_t replyLength, size_t* bytesRead) {
    // A paused link reports success without any I/O and without touching reply or bytesRead.
    if (paused_)
        return kResultOk;
    BusyScope busy(busy_);
    size_t ignored = 0;
    size_t& got = bytesRead ? *bytesRead : ignored;
    got = 0;
    if (!opened_)
        return kResultNoReply;

    uint8_t sent[kFrameSize];
    CopyFrame(frame, frameLength, sent);
    const bool tracing = DebugTraceEnabled();
    if (tracing)
        TraceFrame("命令", sent);

    int result = kResultNoReply;
    for (int attempt = 0;;) {
        // Read on every attempt, so a connection change between attempts sends the retry over the
        // new interface.
        const bool receiver = viaReceiver_;
        const int timeout = receiver ? timeouts_.receiverMs : timeouts_.wiredMs;
        {
            std::lock_guard io(ioLock_);
            size_t written = 0;
            if (!Current().Write(sent, kFrameSize, &written, timeout))
                return kResultWriteFailed;
        }
        // The I/O lock is released between write and read, so another thread's I/O can run in that
        // gap.
        std::lock_guard io(ioLock_);
        std::this_thread::sleep_for(std::chrono::milliseconds(timeouts_.pauseBeforeReadMs));
        result = Current().Read(reply, replyLength, &got, timeout);
        // The length test keeps the echo check inside replyLength; a reply to another command
        // makes the loop write the whole frame again.
        const bool echoed = result == 1 && replyLength > kFrameCommandByte &&
                            reply[kFrameCommandByte] == sent[kFrameCommandByte];
        if (echoed)
            break;
        if (receiver && result == 1 && replyLength > kFrameCommandByte &&
            reply[kFrameCommandByte] == kReplyReceiverUnreachable) {
            result = kResultReceiverRefused;
            break;
        }
        // At most two writes: attempt 0 mismatches, becomes 1 and loops; a second mismatch makes
        // it 2 and breaks.
        if (++attempt >= 2)
            break;  // a second mismatch hands the last reply on as it is
    }
    if (tracing) {
        uint8_t shown[kFrameSize] = {};
        // Copied into a zeroed frame-sized buffer so a short reply buffer can still be traced as
        // two full halves.
        std::copy_n(reply, std::min(replyLength, kFrameSize), shown);
        TraceFrame("返回", shown);
    }
    return result;
}

int DeviceLink::TransactQuiet(const uint8_t* frame, size_t frameLength, uint8_t* reply,
                              size_t replyLength, size_t* bytesRead) {
    BusyScope busy(busy_);
    size_t ignored = 0;
    size_t& got = bytesRead ? *bytesRead : ignored;
    got = 0;
    if (!opened_)
        return kResultNoReply;

    uint8_t sent[kFrameSize];
    CopyFrame(frame, frameLength, sent);
    const bool receiver = viaReceiver_;
    const int timeout = receiver ? timeouts_.quietReceiverMs : timeouts_.quietWiredMs;
    {
        std::lock_guard io(ioLock_);
        size_t written = 0;
        if (!Current().Write(sent, kFrameSize, &written, timeout))
            return kResultWriteFailed;
    }
    std::lock_guard io(ioLock_);
    int result = kResultNoReply;
    // The I/O lock stays held over both reads and only one write is sent; a failed or foreign
    // first read gets a second read, and the last read's result is returned, a foreign reply
    // included.
    for (int reads = 0; reads < 2; ++reads) {
        result = Current().Read(reply, replyLength, &got, timeout);
        if (result != 1 || replyLength <= kFrameCommandByte)
            continue;
        if (reply[kFrameCommandByte] == sent[kFrameCommandByte])
            break;
        if (receiver && reply[kFrameCommandByte] == kReplyReceiverUnreachable)
            return kResultReceiverRefused;
    }
    return result;
}
