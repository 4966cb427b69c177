/*
 * Counts, per thread, how many locks of each rank are held. LockRankNote checks on construction
 * that no later rank is held, then adds one; its destructor subtracts one. A violation is traced,
 * and debug builds abort. CheckNoDeviceLocks and HoldsLockRank only read the counts.
 */
#include "devices/lock_order.h"

#include <array>
#include <cstdlib>
#include <string>

#include "link/debug_trace.h"

namespace {

constexpr size_t kRankCount = static_cast<size_t>(LockRank::Published) + 1;
// The names are indexed by rank, so their order must follow the LockRank enumerators.
constexpr const char* kRankNames[kRankCount] = {"frame lock", "light data lock", "overlay lock",
                                                "light state mutex", "published-frame mutex"};

// Counts rather than flags let a recursive lock of one rank be taken again and released in turn.
thread_local std::array<uint32_t, kRankCount> held{};

void Violation(const std::string& text) {
    DebugTrace("lock order: " + text);
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace

LockRankNote::LockRankNote(LockRank rank) : rank_(rank) {
    const auto r = static_cast<size_t>(rank);
    // Only later ranks are checked, so taking a lock of the same rank again passes.
    for (size_t later = r + 1; later < kRankCount; ++later)
        if (held[later] != 0)
            Violation(std::string(kRankNames[r]) + " taken while holding the " + kRankNames[later]);
    ++held[r];
}

LockRankNote::~LockRankNote() {
    --held[static_cast<size_t>(rank_)];
}

void CheckNoDeviceLocks(const char* what) {
    for (size_t r = 0; r < kRankCount; ++r)
        if (held[r] != 0)
            Violation(std::string(what) + " while holding the " + kRankNames[r]);
}

bool HoldsLockRank(LockRank rank) {
    return held[static_cast<size_t>(rank)] != 0;
}
