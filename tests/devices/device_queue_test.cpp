// The work queue of a device: order, replacement of edits not yet started,
// and a stop that never waits long for a device that hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/device_queue.h"

namespace {

using namespace std::chrono_literals;

// A gate the queue's current task waits at until the test opens it.
class Gate {
  public:
    void Wait() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitEntered() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

TEST(DeviceQueue, RunsInOrderAndANewerEditReplacesOneNotStarted) {
    DeviceQueue queue;
    Gate gate;
    std::vector<std::string> ran;  // written on the queue's thread only
    queue.Post([&] { gate.Wait(); });
    gate.WaitEntered();
    // While the first task runs: a burst of one field's edits and others between.
    queue.Post("dpi 1", [&] { ran.push_back("dpi1=100"); });
    queue.Post([&] { ran.push_back("rate"); });
    for (int v = 101; v <= 199; ++v)
        queue.Post("dpi 1", [&ran, v] { ran.push_back("dpi1=" + std::to_string(v)); });
    queue.Post("dpi 2", [&] { ran.push_back("dpi2"); });
    EXPECT_EQ(queue.Pending(), 3u);
    gate.Open();
    ASSERT_TRUE(queue.RunAndWait([] {}));
    // The last value wins, in the place of the first edit of the field.
    EXPECT_EQ(ran, (std::vector<std::string>{"dpi1=199", "rate", "dpi2"}));
    EXPECT_EQ(queue.Started(), 5u);
}

TEST(DeviceQueue, AnEditAlreadyRunningIsNotReplaced) {
    DeviceQueue queue;
    Gate gate;
    std::atomic<int> runs{0};
    queue.Post("dpi", [&] {
        ++runs;
        gate.Wait();
    });
    gate.WaitEntered();
    queue.Post("dpi", [&] { ++runs; });
    gate.Open();
    ASSERT_TRUE(queue.RunAndWait([] {}));
    EXPECT_EQ(runs, 2);
}

TEST(DeviceQueue, RunAndWaitOnItsOwnThreadIsRefusedInsteadOfHanging) {
    DeviceQueue queue;
    bool inner = true;
    bool innerRan = false;
    ASSERT_TRUE(queue.RunAndWait([&] { inner = queue.RunAndWait([&] { innerRan = true; }); }));
    EXPECT_FALSE(inner);
    EXPECT_FALSE(innerRan);
    EXPECT_FALSE(queue.OnQueueThread());
}

// A device that hangs: the stop drops what is queued, calls the cancel hook
// (which lets the running task go) and returns within its wait.
TEST(DeviceQueue, StopDropsQueuedWorkAndCancelsTheRunningTask) {
    DeviceQueue queue;
    Gate gate;
    std::atomic<bool> cancelled{false};
    std::atomic<int> dropped{0};
    queue.SetCancelHook([&] {
        cancelled = true;
        gate.Open();
    });
    queue.Post([&] { gate.Wait(); });
    gate.WaitEntered();
    for (int i = 0; i < 10; ++i)
        queue.Post([&] { ++dropped; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.Stop(2s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(queue.Post([] {}));
    EXPECT_FALSE(queue.RunAndWait([] {}));
}

// A task that does not give up even when cancelled: Stop says so after its
// wait, and a caller waiting for that task is let go at once.
TEST(DeviceQueue, StopReturnsAfterItsWaitWhenATaskHangs) {
    auto gate = std::make_shared<Gate>();  // the task keeps it as long as it runs
    std::atomic<bool> waiterResult{true};
    {
        DeviceQueue queue;
        std::thread waiter([&] { waiterResult = queue.RunAndWait([gate] { gate->Wait(); }); });
        gate->WaitEntered();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(queue.Stop(100ms));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 100ms);
        EXPECT_LT(took, 1s);
        waiter.join();
        EXPECT_FALSE(waiterResult);
    }              // the queue goes while its thread still runs the task
    gate->Open();  // the thread then ends on its own
}

}  // namespace
