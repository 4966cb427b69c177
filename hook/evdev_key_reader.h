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
    SetOneKey key;      // its set-1 scan code and extended flag (keys only)
    bool pressed = false;
    uint8_t button = 0;  // a mouse button's bit (MouseButtonBit), 0 for keys
};

// The button bit a macro event gives a mouse button: BTN_LEFT 0x01, BTN_RIGHT
// 0x02, BTN_MIDDLE 0x04, BTN_SIDE (X button 1) 0x08 back, BTN_EXTRA (X button
// 2) 0x10 forward; 0 for any other code.
uint8_t MouseButtonBit(uint16_t evdevCode);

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
    // The pointing devices with a left button among them.
    static std::vector<std::string> ReadableMice(const std::string& folder = "/dev/input");

    // Starts reading `paths` on a thread of its own; `sink` is called there
    // for every key press and release (auto-repeat left out). grab: try to
    // grab them (see above) for at most `grabLimit`. 0 started; else an errno
    // value (ENODEV: no keyboard could be opened).
    int Start(const std::vector<std::string>& paths, KeySink sink, bool grab,
              std::chrono::milliseconds grabLimit = std::chrono::seconds(30));
    // The same with mice too: their buttons reach the sink (with `button`
    // set); mice are never grabbed, so that the pointer keeps working.
    int Start(const std::vector<std::string>& keyboards, const std::vector<std::string>& mice,
              KeySink sink, bool grab,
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
    size_t keyboardFds_ = 0;  // the first fds_ are keyboards, the rest mice
    int stopFd_ = -1;
    int uinputFd_ = -1;
    KeySink sink_;
    std::thread thread_;
    std::atomic<size_t> grabbed_{0};
};
