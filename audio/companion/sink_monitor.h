// A PipeWire capture stream of the default sink's monitor (the session
// manager links it to whichever sink is the default and moves it when the
// default changes). Samples come as interleaved 32-bit floats at
// kMonitorRate Hz, kMonitorChannels channels, from the loop's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

struct pw_loop;
struct pw_stream;

inline constexpr int kMonitorRate = 48000;
inline constexpr int kMonitorChannels = 2;

class SinkMonitor {
  public:
    using Samples = std::function<void(std::span<const float> interleaved)>;
    SinkMonitor(pw_loop* loop, Samples samples) : loop_(loop), samples_(std::move(samples)) {}
    ~SinkMonitor();
    SinkMonitor(const SinkMonitor&) = delete;
    SinkMonitor& operator=(const SinkMonitor&) = delete;

    // Creates and connects the stream (inactive when `active` is false).
    // Negative errno with `Error()` set on failure.
    int Open(bool active);
    const std::string& Error() const { return error_; }
    // Pauses or resumes the stream: a paused stream gets no buffers.
    int SetActive(bool active);

    // The stream's process callback (drains every queued buffer).
    void Process();

  private:
    pw_loop* loop_;
    Samples samples_;
    pw_stream* stream_ = nullptr;
    struct Listener;
    Listener* listener_ = nullptr;
    std::string error_;
};
