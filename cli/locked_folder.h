// A device data folder held for one r730ctl command: the folder's lock is
// held from opening until the command ends (so that another run's change in
// between cannot be lost), and a change an earlier run left unfinished is
// undone first (see RecoverDeviceFolder).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class FolderLock;

class LockedFolder {
  public:
    // folderName: "mouse", "keyboard", "MousePad", "HD". Says on err what was
    // repaired, or why the folder cannot be used. A command whose files are
    // only a part of its work (the mouse's) passes required false: when the
    // folder cannot be made it goes on without it (its writes then fail and
    // are reported) and no message is given here.
    // A command that only reads passes create false: a folder that is not
    // there is not made (nor locked: there is nothing in it to change).
    LockedFolder(const std::string& folderName, const std::string& command, std::FILE* err,
                 bool required = true, bool create = true);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    // False after a message: the folder cannot be made (when required) or
    // locked.
    bool Ok() const { return ok_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::unique_ptr<FolderLock> lock_;
    bool ok_ = false;
};
