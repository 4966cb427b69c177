/*
 * Runs one worker thread that drains a one-slot mailbox of light frames. Offer overwrites pending_
 * and wakes the thread; Main takes the frame, skips it when it equals taken_, and otherwise calls
 * send_ with the mutex released. A whole success records the frame as taken_. A busy or failed
 * send clears taken_, puts the frame back unless a newer one arrived, and then waits before trying
 * again. Stop, WaitIdle and Main share the one condition variable, so every change of state
 * notifies all waiters.
 */
#include "devices/keyboard_light_stream.h"

#include <chrono>

#include "link/result_codes.h"

namespace {

constexpr auto kFailurePause = std::chrono::milliseconds(200);
// A frame cut short by a busy link is sent again after this pause, unless a
// newer frame comes first.
constexpr auto kBusyRetry = std::chrono::milliseconds(2);

}  // namespace

KeyboardLightStream::KeyboardLightStream(Send send,
                                         std::function<void(const LightImage&)> afterSend)
    : send_(std::move(send)), afterSend_(std::move(afterSend)) {}

KeyboardLightStream::~KeyboardLightStream() {
    Stop();
}

void KeyboardLightStream::Start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] { Main(); });
}

void KeyboardLightStream::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Joining from the stream's own thread would throw std::system_error, so in that case Stop
    // only sets the flag and the loop returns at its next check.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void KeyboardLightStream::Offer(LightImage image) {
    {
        std::lock_guard lock(mutex_);
        ++counters_.offered;
        if (pending_)
            ++counters_.replaced;
        pending_ = std::move(image);
    }
    wake_.notify_all();
}

void KeyboardLightStream::Forget() {
    std::lock_guard lock(mutex_);
    taken_.reset();
}

StreamCounters KeyboardLightStream::Counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

bool KeyboardLightStream::WaitIdle(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return stop_ || (!pending_ && !sending_); });
}

void KeyboardLightStream::Main() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
        if (stop_)
            return;
        LightImage image = std::move(*pending_);
        pending_.reset();
        if (taken_ && *taken_ == image) {
            ++counters_.unchanged;
            wake_.notify_all();
            continue;
        }
        sending_ = true;
        // The mutex is released during send_ so Offer never waits on the link; a frame offered
        // meanwhile lands in pending_ and is taken on the next turn.
        lock.unlock();
        const StreamSendResult r = send_(image);
        if (r.result == kResultOk && r.complete && afterSend_)
            afterSend_(image);
        lock.lock();
        sending_ = false;
        if (r.result != kResultOk) {
            ++counters_.failed;
            taken_.reset();
            // A frame offered during the send is newer, so it wins over sending this one again.
            if (!pending_)
                pending_ = std::move(image);  // tried again after the pause
            wake_.wait_for(lock, kFailurePause, [this] { return stop_; });
        } else if (!r.complete) {
            ++counters_.busy;
            taken_.reset();  // the keyboard holds part of it
            if (!pending_)
                pending_ = std::move(image);
            wake_.wait_for(lock, kBusyRetry, [this] { return stop_; });
        } else {
            ++counters_.sent;
            taken_ = std::move(image);
        }
        wake_.notify_all();
    }
}
