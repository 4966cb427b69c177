// The work queue of one device: every operation on the device (reads, edits,
// timer work, profile files) runs on the queue's own thread, one at a time,
// so the UI thread never waits for the device and a device that stalls delays
// only its own work.
//
// A task posted with a key replaces a task of the same key that has not
// started yet (a slider dragged through a hundred values writes the device a
// few times, the last value always). Stopping drops what has not started,
// calls the cancel hook (which makes I/O in progress give up) and waits a
// bounded time for the running task.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class DeviceQueue {
  public:
    DeviceQueue();
    // Stops with the default wait when Stop was not called. A thread that has
    // not ended by then is left to end on its own: it keeps the queue's state
    // alive, never this object.
    ~DeviceQueue();
    DeviceQueue(const DeviceQueue&) = delete;
    DeviceQueue& operator=(const DeviceQueue&) = delete;

    // Queues a task; false (task dropped) once the queue is stopping.
    bool Post(std::function<void()> task);
    // Queues a task that replaces the not yet started task of the same key, in
    // that task's place in the queue. An empty key never replaces anything.
    bool Post(const std::string& key, std::function<void()> task);
    // Runs a task on the queue's thread and waits until it has run. False when
    // the queue stops before the task has run (it may still be running then),
    // and when called on the queue's own thread (it would wait for itself):
    // then the task does not run.
    bool RunAndWait(std::function<void()> task);

    // Called by Stop after dropping the queued tasks, from the stopping thread:
    // it should make a blocking operation of the running task return soon.
    void SetCancelHook(std::function<void()> hook);
    // Drops the tasks not yet started, then calls the cancel hook.
    void Cancel();
    // Cancel, then waits up to `wait` for the running task to end. True when
    // the thread has ended; false when a task was still running at the
    // deadline (the thread is then left to finish it on its own).
    bool Stop(std::chrono::milliseconds wait = kDefaultStopWait);

    bool OnQueueThread() const;
    std::thread::id ThreadId() const { return threadId_; }
    // Tasks not yet started.
    size_t Pending() const;
    // Tasks started since the queue began (for tests).
    uint64_t Started() const;

    static constexpr std::chrono::milliseconds kDefaultStopWait{800};

  private:
    struct State;
    static void Main(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
    std::thread::id threadId_;
    bool stopped_ = false;
};
