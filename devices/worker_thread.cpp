/*
 * Runs one body function on a std::thread that shares the StopEvent and a running flag with its
 * owner. The flag is guarded by the mutex and signalled through ended_, so Stop can wait with a
 * timeout. Stop joins only once the flag is false.
 */
#include "devices/worker_thread.h"

#include <chrono>

#include "link/debug_trace.h"

// Waits for the thread without a limit, since a std::thread still joinable when destroyed ends the
// program.
WorkerThread::~WorkerThread() {
    stop_.Set();
    if (thread_.joinable())
        thread_.join();
}

bool WorkerThread::Start(std::function<void(StopEvent&)> body, int joinWaitMs) {
    if (thread_.joinable() && !Stop(joinWaitMs)) {
        DebugTrace("WorkerThread::Start: the earlier thread has not ended; nothing started");
        return false;
    }
    stop_.Reset();
    {
        std::lock_guard lock(mutex_);
        running_ = true;
    }
    thread_ = std::thread([this, body = std::move(body)] {
        body(stop_);
        std::lock_guard lock(mutex_);
        running_ = false;
        ended_.notify_all();
    });
    return true;
}

bool WorkerThread::Stop(int timeoutMs, const std::function<void()>& wake) {
    if (!thread_.joinable())
        return true;
    stop_.Set();
    if (wake)
        wake();
    bool ended;
    {
        std::unique_lock lock(mutex_);
        ended = ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return !running_; });
    }
    if (!ended) {
        DebugTrace("线程退出：：对象处于非激发状态，超时\n");
        return false;
    }
    thread_.join();
    DebugTrace("线程退出：：对象处于激发状态\n");
    return true;
}

bool WorkerThread::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}
