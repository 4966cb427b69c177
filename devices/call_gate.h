// A pointer to an object that other threads call (a device's view or events
// sink), replaced safely: Set returns only when no other thread is still in a
// call through an earlier target, so the caller may destroy that object then.
//
// A call holds the gate for as long as its Call object lives: keep it to one
// expression (`View()->FrameChanged()`). The gate's mutex is held only to read
// or swap the pointer, never during a call.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "link/lock_wait.h"

namespace call_gate_detail {
// The gates this thread is in a call through, innermost last.
inline thread_local std::vector<const void*> entered;
}  // namespace call_gate_detail

template <class T>
class CallGate {
  public:
    class Call {
      public:
        ~Call() { gate_.Leave(generation_); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        T* operator->() const { return target_; }
        T& operator*() const { return *target_; }

      private:
        friend class CallGate;
        Call(const CallGate& gate, T* target, uint64_t generation)
            : gate_(gate), target_(target), generation_(generation) {}
        const CallGate& gate_;
        T* target_;
        uint64_t generation_;
    };

    // `fallback` is called while no target is set.
    explicit CallGate(T& fallback) : fallback_(&fallback), target_(&fallback) {}
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    Call Enter() const {
        T* target;
        uint64_t generation;
        {
            MeasuredLock lock(mutex_);
            target = target_;
            generation = generation_;
            ++currentCalls_;
        }
        call_gate_detail::entered.push_back(this);
        return Call(*this, target, generation);
    }

    // Replaces the target (null: the fallback) and waits until the calls through
    // earlier targets have returned, apart from those the calling thread is in
    // itself (a target may replace itself from inside a call).
    void Set(T* target) {
        const auto& entered = call_gate_detail::entered;
        const auto own = static_cast<uint64_t>(std::count(entered.begin(), entered.end(), this));
        auto lock = UniqueLockMeasured(mutex_);
        target_ = target ? target : fallback_;
        ++generation_;
        oldCalls_ += currentCalls_;
        currentCalls_ = 0;
        idle_.wait(lock, [&] { return oldCalls_ <= own; });
    }

  private:
    void Leave(uint64_t generation) const {
        auto& entered = call_gate_detail::entered;
        entered.erase(std::find(entered.rbegin(), entered.rend(), this).base() - 1);
        MeasuredLock lock(mutex_);
        if (generation == generation_) {
            --currentCalls_;
        } else {
            --oldCalls_;
            idle_.notify_all();
        }
    }

    T* const fallback_;
    mutable std::mutex mutex_;
    mutable std::condition_variable idle_;
    T* target_;                          // mutex_
    uint64_t generation_ = 0;            // mutex_: how many times the target was set
    mutable uint64_t currentCalls_ = 0;  // mutex_: calls through target_
    mutable uint64_t oldCalls_ = 0;      // mutex_: calls through earlier targets
};
