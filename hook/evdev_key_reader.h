// System-wide key capture: the keyboards of /dev/input/event* read directly
// (the user needs read access: the "input" group or an ACL). While reading, a
// keyboard may be grabbed (EVIOCGRAB) so that the keys reach no other program;
// the grab ends when reading stops, after a bounded time at the latest, and
// with the file descriptor on any exit (a crash included).
//
// Caps Lock, Num Lock and Scroll Lock must keep working while the keyboard is
// grabbed: they are written to a uinput keyboard of our own. Without write
// access to /dev/uinput the keyboard is not grabbed at all (the keys are read
// and also reach other programs).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hook/scan_code_map.h"

struct EvdevKey {
    uint16_t code = 0;  // evdev key code
    SetOneKey key;      // its set-1 scan code and extended flag
    bool pressed = false;
};

class EvdevKeyReader {
  public:
    using KeySink = std::function<void(const EvdevKey&)>;

    EvdevKeyReader() = default;
    ~EvdevKeyReader();
    EvdevKeyReader(const EvdevKeyReader&) = delete;
    EvdevKeyReader& operator=(const EvdevKeyReader&) = delete;

    // The keyboards (devices with letter keys) among /dev/input/event* (or
    // the folder given) that this user may read.
    static std::vector<std::string> ReadableKeyboards(const std::string& folder = "/dev/input");

    // Starts reading `paths` on a thread of its own; `sink` is called there
    // for every key press and release (auto-repeat left out). grab: try to
    // grab them (see above) for at most `grabLimit`. 0 started; else an errno
    // value (ENODEV: no keyboard could be opened).
    int Start(const std::vector<std::string>& paths, KeySink sink, bool grab,
              std::chrono::milliseconds grabLimit = std::chrono::seconds(30));
    // Stops reading and releases every grab; returns when the thread ended.
    void Stop();
    bool Running() const { return thread_.joinable(); }
    // The keyboards that are grabbed now.
    size_t GrabbedCount() const { return grabbed_.load(); }

  private:
    void Run(std::chrono::steady_clock::time_point grabEnd);
    void ReleaseGrabs();
    void PassOnLockKey(uint16_t code, int value);

    std::vector<int> fds_;
    int stopFd_ = -1;
    int uinputFd_ = -1;
    KeySink sink_;
    std::thread thread_;
    std::atomic<size_t> grabbed_{0};
};
