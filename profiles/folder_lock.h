// The advisory lock of one device data folder. Every read-modify-write of a
// folder's files (the profile list and documents, the macro library) holds it,
// in every process of the program: an exclusive flock() on the lock file
// kLockFileName inside the folder. Within one process the lock is re-entrant
// per folder: a thread that holds it may take it again (nested operations),
// other threads of the process wait as other processes do. The outermost
// holder undoes an unfinished change first (see FolderJournal).
#pragma once

#include <string>

inline constexpr char kFolderLockFileName[] = ".r730.lock";

class FolderLock {
  public:
    // Waits until the folder's lock is held. folder: with or without a
    // trailing "/".
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // 0 when the lock is held, else the errno value of opening or locking the
    // lock file (the caller goes on unlocked only where it can say so).
    int Error() const { return error_; }
    // What taking the lock undid: a change that a journal in the folder shows
    // was cut short by a crash is undone by the first holder in a process,
    // before anything reads the files ("" for nothing).
    const std::string& Recovered() const { return recovered_; }

    struct State;

  private:
    State* state_ = nullptr;
    int error_ = 0;
    std::string recovered_;
};
