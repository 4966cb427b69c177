/*
 * Opens a device data folder for a command. It makes the folder when asked, takes its FolderLock
 * and reports any repair of an earlier unfinished change.
 */
#include "cli/locked_folder.h"

#include <sys/stat.h>

#include <cstring>

#include "profiles/data_folders.h"
#include "profiles/folder_journal.h"
#include "profiles/folder_lock.h"

LockedFolder::LockedFolder(const std::string& folderName, const std::string& command,
                           std::FILE* err, bool required, bool create) {
    struct stat st {};
    // With create false, a missing folder is accepted as it is, unmade and unlocked.
    if (!create && stat(DeviceFolderPath(folderName).c_str(), &st) != 0) {
        path_ = DeviceFolderPath(folderName);
        ok_ = true;
        return;
    }
    int made = 0;
    path_ = DeviceFolder(folderName, &made);
    if (made != 0) {
        ok_ = !required;
        if (required)
            std::fprintf(err, "r730ctl: %s: cannot create the folder %s: %s\n", command.c_str(),
                         path_.c_str(), std::strerror(made));
        return;
    }
    lock_ = std::make_unique<FolderLock>(path_);
    if (lock_->Error() != 0) {
        std::fprintf(err, "r730ctl: %s: cannot lock the folder %s: %s\n", command.c_str(),
                     path_.c_str(), std::strerror(lock_->Error()));
        return;
    }
    std::string note = lock_->Recovered();
    if (note.empty())
        note = RecoverDeviceFolder(path_);
    if (!note.empty())
        std::fprintf(err, "r730ctl: %s: %s\n", path_.c_str(), note.c_str());
    ok_ = true;
}

// Defined here, where FolderLock is a complete type, as destroying the unique_ptr requires.
LockedFolder::~LockedFolder() = default;
