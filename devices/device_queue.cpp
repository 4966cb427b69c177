/*
 * Runs one device's tasks one at a time on a dedicated thread fed from a mutex-guarded deque. The
 * thread's loop and every public call share a State held by shared_ptr, so a thread still running
 * after Stop gives up waiting keeps that state alive after the DeviceQueue is destroyed. Post
 * appends a task or swaps it in by key, and RunAndWait wraps a task so it signals taskDone. Cancel
 * sets stopping and empties the deque in one locked step, which refuses later posts and lets the
 * loop exit. Stop is Cancel followed by a bounded wait on ended, then a join.
 */
#include "devices/device_queue.h"

#include "link/debug_trace.h"
#include "link/lock_wait.h"

struct DeviceQueue::State {
    struct Item {
        std::string key;
        std::function<void()> task;
    };
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::condition_variable taskDone;  // a RunAndWait task ran, or the queue is stopping
    std::deque<Item> items;
    std::function<void()> cancelHook;
    bool stopping = false;
    // Set by the loop as it exits; Stop waits for it through ended.
    bool finished = false;
    // Counts the tasks taken off the deque.
    uint64_t started = 0;
};

DeviceQueue::DeviceQueue() : state_(std::make_shared<State>()) {
    // The lambda copies the shared_ptr, giving the thread its own reference to the state.
    thread_ = std::thread([state = state_] { Main(state); });
    // Kept for OnQueueThread, because after a detach thread_.get_id() no longer returns the
    // thread's id.
    threadId_ = thread_.get_id();
}

DeviceQueue::~DeviceQueue() {
    if (!stopped_)
        Stop();
    if (thread_.joinable()) {
        // Stop did not see the thread end in time: it holds its own reference
        // to the state and ends when its task returns.
        thread_.detach();
    }
}

bool DeviceQueue::Post(std::function<void()> task) {
    return Post(std::string(), std::move(task));
}

bool DeviceQueue::Post(const std::string& key, std::function<void()> task) {
    std::function<void()> replaced;  // destroyed outside the lock
    {
        MeasuredLock lock(state_->mutex);
        if (state_->stopping)
            return false;
        bool placed = false;
        // A replacement keeps the old task's place: with [a:k1, b, c:k2] queued, posting d with
        // key k1 gives [d:k1, b, c:k2].
        if (!key.empty()) {
            for (State::Item& item : state_->items) {
                if (item.key != key)
                    continue;
                replaced = std::move(item.task);
                item.task = std::move(task);
                placed = true;
                break;
            }
        }
        if (!placed)
            state_->items.push_back({key, std::move(task)});
    }
    state_->wake.notify_one();
    return true;
}

bool DeviceQueue::RunAndWait(std::function<void()> task) {
    // Posting from the queue's own thread and then waiting would block on a task that can only run
    // after the caller returns.
    if (OnQueueThread()) {
        DebugTrace(
            "DeviceQueue::RunAndWait on the queue's own thread: refused (it would wait for "
            "itself)");
        return false;
    }
    // Shared with the task, so the flag outlives this call when a stop ends the wait first.
    auto ran = std::make_shared<bool>(false);  // guarded by the state's mutex
    const bool queued = Post([task = std::move(task), ran, state = state_] {
        task();
        {
            MeasuredLock lock(state->mutex);
            *ran = true;
        }
        state->taskDone.notify_all();
    });
    if (!queued)
        return false;
    // Once the queue stops, nobody waits any longer: a dropped task never runs,
    // and one still running goes on without its caller.
    auto lock = UniqueLockMeasured(state_->mutex);
    // Wakes when the task has run or the queue stops; after a stop with the task dropped or still
    // running, it returns false.
    state_->taskDone.wait(lock, [&] { return *ran || state_->stopping; });
    return *ran;
}

void DeviceQueue::SetCancelHook(std::function<void()> hook) {
    MeasuredLock lock(state_->mutex);
    state_->cancelHook = std::move(hook);
}

void DeviceQueue::Cancel() {
    std::deque<State::Item> dropped;
    std::function<void()> hook;
    {
        MeasuredLock lock(state_->mutex);
        state_->stopping = true;
        // The tasks are swapped out under the lock and destroyed below without it.
        dropped.swap(state_->items);
        hook = state_->cancelHook;
    }
    // Wakes the loop to see stopping, and wakes RunAndWait callers to give up.
    state_->wake.notify_all();
    state_->taskDone.notify_all();
    dropped.clear();  // outside the lock: dropping wakes whoever waits on them
    // The hook runs without the mutex held, so it can take it itself.
    if (hook)
        hook();
}

bool DeviceQueue::Stop(std::chrono::milliseconds wait) {
    Cancel();
    stopped_ = true;
    if (!thread_.joinable())
        return true;
    // A wait here would wait for the very task that called Stop.
    if (OnQueueThread())
        return false;  // a task stopping its own queue: it ends after the task
    bool ended;
    {
        auto lock = UniqueLockMeasured(state_->mutex);
        // A timeout leaves the thread running, and the destructor then detaches it.
        ended = state_->ended.wait_for(lock, wait, [this] { return state_->finished; });
    }
    if (!ended) {
        DebugTrace(
            "DeviceQueue::Stop: a device operation is still running after the wait; left to end on "
            "its own");
        return false;
    }
    thread_.join();
    return true;
}

bool DeviceQueue::OnQueueThread() const {
    return std::this_thread::get_id() == threadId_;
}

size_t DeviceQueue::Pending() const {
    MeasuredLock lock(state_->mutex);
    return state_->items.size();
}

uint64_t DeviceQueue::Started() const {
    MeasuredLock lock(state_->mutex);
    return state_->started;
}

void DeviceQueue::Main(const std::shared_ptr<State>& state) {
    for (;;) {
        std::function<void()> task;
        {
            auto lock = UniqueLockMeasured(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->items.empty(); });
            // Cancel empties the deque in the same locked step that sets stopping, and Post
            // refuses once stopping, so an empty deque here means the queue is stopping.
            if (state->items.empty()) {  // stopping
                state->finished = true;
                state->ended.notify_all();
                return;
            }
            task = std::move(state->items.front().task);
            state->items.pop_front();
            ++state->started;
        }
        // The task runs outside the lock, so Post, Cancel and Pending stay usable while it runs.
        task();
    }
}
