// How long this thread has waited for the program's own locks. A lock that is
// free is taken with one try_lock and costs nothing more; only a lock that is
// held by another thread is timed. The measurements read the total before and
// after a stretch of work (the UI thread's longest gap between two timer ticks,
// for example) to tell time spent waiting on the program from time spent
// waiting on the machine.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>

namespace lock_wait_detail {
inline thread_local uint64_t waitedNs = 0;

inline uint64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);  // cannot fail for this clock
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}
}  // namespace lock_wait_detail

// The nanoseconds this thread has spent waiting in LockMeasured so far.
inline uint64_t ThreadLockWaitNs() {
    return lock_wait_detail::waitedNs;
}

// Locks `mutex`, adding the time it had to wait for it to this thread's total.
template <class Mutex>
void LockMeasured(Mutex& mutex) {
    if (mutex.try_lock())
        return;
    const uint64_t start = lock_wait_detail::MonotonicNs();
    mutex.lock();
    lock_wait_detail::waitedNs += lock_wait_detail::MonotonicNs() - start;
}

// std::lock_guard with the wait measured.
template <class Mutex>
class MeasuredLock {
  public:
    explicit MeasuredLock(Mutex& mutex) : mutex_(mutex) { LockMeasured(mutex_); }
    ~MeasuredLock() { mutex_.unlock(); }
    MeasuredLock(const MeasuredLock&) = delete;
    MeasuredLock& operator=(const MeasuredLock&) = delete;

  private:
    Mutex& mutex_;
};

// std::unique_lock (for a condition variable) with the first wait measured.
template <class Mutex>
std::unique_lock<Mutex> UniqueLockMeasured(Mutex& mutex) {
    LockMeasured(mutex);
    return std::unique_lock<Mutex>(mutex, std::adopt_lock);
}
