// The keyboard's live light stream (the host-driven effects on the cable):
// a thread of its own that sends the newest frame it was offered, only when it
// differs from the last frame the keyboard took, and never a backlog: a frame
// offered while another is being sent replaces the one waiting. A send that
// met a busy link (chunks dropped) is not counted as taken and the newest frame
// goes again; a failed send pauses the stream for 200 ms. Toolkit-free; the
// send and the clock are injected so tests and benchmarks drive it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using LightImage = std::vector<uint8_t>;

// What one send did.
struct StreamSendResult {
    int result = 0;        // the device code of the exchange
    bool complete = true;  // every chunk reached the keyboard (none dropped while busy)
};

struct StreamCounters {
    uint64_t offered = 0;    // frames offered
    uint64_t replaced = 0;   // offered frames replaced by a newer one before they went
    uint64_t unchanged = 0;  // frames equal to what the keyboard holds: not sent
    uint64_t sent = 0;       // frames the keyboard took whole
    uint64_t busy = 0;       // sends cut short by another transaction (sent again)
    uint64_t failed = 0;     // sends that failed
};

class KeyboardLightStream {
  public:
    using Send = std::function<StreamSendResult(const LightImage& image)>;
    // `afterSend(image)` runs on the stream's thread after the keyboard took a frame.
    explicit KeyboardLightStream(Send send, std::function<void(const LightImage&)> afterSend = {});
    ~KeyboardLightStream();
    KeyboardLightStream(const KeyboardLightStream&) = delete;
    KeyboardLightStream& operator=(const KeyboardLightStream&) = delete;

    void Start();
    // Ends the thread after the send in progress.
    void Stop();
    // The newest frame; replaces one still waiting.
    void Offer(LightImage image);
    // Forget what the keyboard holds: the next frame goes even when unchanged
    // (the keyboard was reconnected or left light control).
    void Forget();
    StreamCounters Counters() const;
    // Waits until no frame waits and none is being sent (tests), at most timeoutMs.
    bool WaitIdle(int timeoutMs);

  private:
    void Main();

    const Send send_;
    const std::function<void(const LightImage&)> afterSend_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<LightImage> pending_;
    std::optional<LightImage> taken_;  // what the keyboard holds
    bool sending_ = false;
    bool stop_ = false;
    StreamCounters counters_;
    std::thread thread_;
};
