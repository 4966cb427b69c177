// A manual-reset event that a worker thread waits on between its passes. A
// nudge ends the current (or next) wait early without stopping the thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class StopEvent {
  public:
    void Set() {
        std::lock_guard lock(mutex_);
        set_ = true;
        cv_.notify_all();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        set_ = false;
        nudged_ = false;
    }
    // Ends one wait early (the thread looks at its state again).
    void Nudge() {
        std::lock_guard lock(mutex_);
        nudged_ = true;
        cv_.notify_all();
    }
    bool IsSet() const {
        std::lock_guard lock(mutex_);
        return set_;
    }
    // Waits up to `ms` or until nudged; true when the event is set.
    bool WaitFor(uint64_t ms) {
        bool nudged;
        return WaitFor(ms, nudged);
    }
    // The same, and whether a nudge ended it.
    bool WaitFor(uint64_t ms, bool& nudged) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_ || nudged_; });
        nudged = nudged_;
        nudged_ = false;
        return set_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
    bool nudged_ = false;
};
