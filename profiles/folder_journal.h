// An undo journal for a change that spans several files of one device folder.
// Before the first file changes, the journal records every file the change
// will write (its bytes, or that it is missing) in kJournalFileName; when the
// last write is done the journal is removed. A journal found later means the
// change was cut short: RecoverDeviceFolder puts every recorded file back, so
// every file holds its old state again. Use it under the folder's FolderLock.
#pragma once

#include <string>
#include <vector>

inline constexpr char kJournalFileName[] = "pending-change.journal";

class FolderJournal {
  public:
    explicit FolderJournal(std::string folder);

    // Records the files (plain names inside the folder) as they are now and
    // writes the journal. 0, or the errno value of the failing step (nothing
    // may be changed then).
    int Begin(const std::vector<std::string>& names);
    // The change is complete: removes the journal. 0 or an errno value.
    int Commit();
    // Puts every recorded file back and removes the journal. 0 or the errno
    // value of the first failing step (the journal then stays for the next
    // recovery).
    int RollBack();

    std::string JournalPath() const;

  private:
    std::string folder_;
};

// Undoes a change that a journal in folder shows was cut short (hold the
// folder's lock; FolderLock does this whenever a process takes it). Returns
// what was done, for the user ("" for nothing).
std::string UndoUnfinishedChange(const std::string& folder);

// Opens a device folder for work (hold its FolderLock): an unfinished change
// is undone (UndoUnfinishedChange) and temporary files of writes that never
// finished are removed. Returns what was done, for the user ("" for nothing).
std::string RecoverDeviceFolder(const std::string& folder);
