#include "profiles/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "link/debug_trace.h"
#include "profiles/folder_journal.h"

// One per folder and process: the threads of the process take the mutex; the
// first (outermost) holder takes the file lock for the process.
struct FolderLock::State {
    std::recursive_mutex mutex;
    int depth = 0;  // nested holds of the owning thread
    int fd = -1;
    int error = 0;
};

namespace {

std::string Normalised(const std::string& folder) {
    std::string key = folder.empty() ? "." : folder;
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

FolderLock::State& StateOf(const std::string& folder) {
    static std::mutex registryMutex;
    static std::map<std::string, std::unique_ptr<FolderLock::State>> registry;
    std::lock_guard guard(registryMutex);
    auto& slot = registry[Normalised(folder)];
    if (!slot)
        slot = std::make_unique<FolderLock::State>();
    return *slot;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) : state_(&StateOf(folder)) {
    state_->mutex.lock();
    if (state_->depth++ > 0) {
        error_ = state_->error;
        return;
    }
    const std::string path = Normalised(folder) + "/" + kFolderLockFileName;
    state_->error = 0;
    state_->fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (state_->fd < 0) {
        state_->error = errno != 0 ? errno : EIO;
    } else {
        int r = 0;
        while ((r = flock(state_->fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (r != 0) {
            state_->error = errno != 0 ? errno : EIO;
            close(state_->fd);
            state_->fd = -1;
        }
    }
    if (state_->error != 0)
        DebugTrace("FolderLock: cannot lock " + path + " (" + std::to_string(state_->error) + ")");
    error_ = state_->error;
    if (error_ == 0)
        recovered_ = UndoUnfinishedChange(folder);
}

FolderLock::~FolderLock() {
    if (--state_->depth == 0 && state_->fd >= 0) {
        // Closing the only descriptor of the lock file releases the lock.
        close(state_->fd);
        state_->fd = -1;
    }
    state_->mutex.unlock();
}
