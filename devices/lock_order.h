// The order of the device base's own locks, and a cheap per-thread check of it.
//
// Ranks, outermost first: the frame lock, the light data lock, the overlay
// lock, the light state mutex, the published-frame mutex. A thread takes a
// lock only while it holds no lock of a later rank; taking a recursive lock it
// already holds is fine. The light data and overlay locks are never needed
// together; when they are, the light data lock comes first.
//
// Nothing of a device (view, events) is called and no link lock is taken
// while one of these is held: CheckNoDeviceLocks says so where it is cheap.
#pragma once

#include <cstdint>
#include <mutex>

#include "link/lock_wait.h"

enum class LockRank : uint8_t { Frame, LightData, Overlay, LightState, Published };

// Notes that this thread takes (and later releases) a lock of `rank`. A lock
// taken out of order is written to the debug output; debug builds stop there.
class LockRankNote {
  public:
    explicit LockRankNote(LockRank rank);
    ~LockRankNote();
    LockRankNote(const LockRankNote&) = delete;
    LockRankNote& operator=(const LockRankNote&) = delete;

  private:
    LockRank rank_;
};

// A lock guard that checks the rank before it locks (a wait for it is
// measured, link/lock_wait.h).
template <class Mutex>
class RankedLock {
  public:
    RankedLock(Mutex& mutex, LockRank rank) : note_(rank), lock_(mutex) {}

  private:
    LockRankNote note_;
    MeasuredLock<Mutex> lock_;
};

// Reports (as a rank violation) when this thread holds one of the ranked locks;
// `what` names the call that must not run under them.
void CheckNoDeviceLocks(const char* what);
// True when this thread holds a lock of `rank` (for tests).
bool HoldsLockRank(LockRank rank);
