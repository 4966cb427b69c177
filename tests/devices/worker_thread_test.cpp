// Starting a worker again while its earlier thread has not ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devices/worker_thread.h"

namespace {

using namespace std::chrono_literals;

// The first thread ignores its stop event, so a restart cannot end it and must give up after its
// bounded wait.
TEST(WorkerThreads, ARestartWaitsABoundedTimeForTheEarlierThread) {
    std::atomic<bool> release{false};
    std::atomic<int> secondRuns{0};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([&](StopEvent&) {
        while (!release)
            std::this_thread::sleep_for(1ms);  // ignores its stop event
    }));
    const auto start = std::chrono::steady_clock::now();
    // With a 50 ms wait the restart fails, and it must return well inside 500 ms.
    EXPECT_FALSE(worker.Start([&](StopEvent&) { ++secondRuns; }, 50));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_TRUE(worker.Running());

    release = true;
    ASSERT_TRUE(worker.Start([&](StopEvent& stop) {
        ++secondRuns;
        // Stop(1000) can succeed only if this wait ends at the stop event rather than after 10000
        // ms.
        stop.WaitFor(10000);
    }));
    EXPECT_TRUE(worker.Stop(1000));
    // The function of the refused start never ran, so only the second accepted start counts.
    EXPECT_EQ(secondRuns, 1);
}

}  // namespace
