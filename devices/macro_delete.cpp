#include "devices/macro_delete.h"

#include <algorithm>

#include "devices/key_codes.h"
#include "link/debug_trace.h"
#include "profiles/basic_profile_data.h"
#include "profiles/file_io.h"
#include "profiles/folder_journal.h"
#include "profiles/folder_lock.h"
#include "profiles/json_file_util.h"
#include "profiles/macro_library.h"

MacroKeyFixUp FixUpKeysForDeletedMacro(std::vector<KeyEntry>& keys, int index) {
    MacroKeyFixUp fix;
    if (index < 0)
        return fix;
    for (KeyEntry& key : keys) {
        if (!IsMacroAssignment(key.current))
            continue;
        if (key.current.param1 == index) {
            const uint16_t keyIndex = key.current.keyIndex;
            key.current = key.defaultAssignment;
            key.current.keyIndex = keyIndex;
            fix.changed = fix.usedDeleted = true;
        } else if (key.current.param1 > index) {
            --key.current.param1;
            fix.changed = true;
        }
    }
    return fix;
}

bool KeysUseMacro(std::span<const KeyEntry> keys, int index) {
    return std::any_of(keys.begin(), keys.end(), [&](const KeyEntry& k) {
        return IsMacroAssignment(k.current) && k.current.param1 == index;
    });
}

namespace {

// One other profile document: its bytes as they were, and the fixed document.
struct ProfileFile {
    std::string path;
    std::string original;
    CBasicProfiledata profile;
};

// Loads the profile at path; false when it is missing or holds no device object.
bool LoadProfileFile(const std::string& path, ProfileFile& file) {
    file.path = path;
    if (ReadWholeFile(path, file.original) != 0)
        return false;
    return file.profile.LoadProfileFromText(file.original).isObject();
}

// The file name of path inside folder ("" when path is not directly in it).
std::string NameInFolder(std::string folder, const std::string& path) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (path.compare(0, folder.size(), folder) != 0)
        return "";
    const std::string name = path.substr(folder.size());
    return IsPlainFileName(name, CMacroLibrary::kMaxIdBytes + 16) ? name : "";
}

}  // namespace

std::vector<KeyEntry> ProfileKeyList(const std::string& path) {
    ProfileFile file;
    if (!LoadProfileFile(path, file))
        return {};
    return file.profile.GetKeyList();
}

MacroDeleteOutcome DeleteMacroWithKeyFixUp(const MacroDeleteRequest& request) {
    MacroDeleteOutcome out;
    const FolderLock lock(request.folder);
    // A delete that an earlier run left unfinished is undone before the
    // library is read: its keys would otherwise be renumbered twice.
    RecoverDeviceFolder(request.folder);
    CMacroLibrary library(request.folder);
    library.Load();
    if (request.index < 0 || static_cast<size_t>(request.index) >= library.Count())
        return out;

    // The question comes before anything is changed: declining must leave
    // every profile as it was, or their keys would point at the wrong macros.
    if (request.currentKeys && KeysUseMacro(*request.currentKeys, request.index)) {
        out.asked = true;
        if (request.confirmInUse && !request.confirmInUse()) {
            out.result = MacroDeleteResult::kCancelled;
            return out;
        }
    }

    // Every change is worked out before the first file is written.
    std::vector<std::string> seen{request.currentProfilePath};
    std::vector<ProfileFile> changed;
    std::vector<std::string> journaled;
    for (const std::string& path : request.profilePaths) {
        if (path.empty() || std::find(seen.begin(), seen.end(), path) != seen.end())
            continue;
        seen.push_back(path);
        ProfileFile file;
        if (!LoadProfileFile(path, file))
            continue;  // nothing to fix in a missing or broken document
        std::vector<KeyEntry> keys = file.profile.GetKeyList();
        if (!FixUpKeysForDeletedMacro(keys, request.index).changed)
            continue;
        file.profile.SetKeyList(keys);
        journaled.push_back(NameInFolder(request.folder, path));
        if (journaled.back().empty()) {  // outside the folder: it cannot be put back
            out.result = MacroDeleteResult::kProfileWriteFailed;
            out.failedPath = path;
            return out;
        }
        changed.push_back(std::move(file));
    }
    std::vector<KeyEntry> before;
    std::vector<KeyEntry> fixedCurrent;
    bool currentChanges = false;
    if (request.currentKeys) {
        before = fixedCurrent = *request.currentKeys;
        currentChanges = FixUpKeysForDeletedMacro(fixedCurrent, request.index).changed;
        if (currentChanges && !request.currentProfilePath.empty()) {
            journaled.push_back(NameInFolder(request.folder, request.currentProfilePath));
            if (journaled.back().empty()) {
                out.result = MacroDeleteResult::kProfileWriteFailed;
                out.failedPath = request.currentProfilePath;
                return out;
            }
        }
    }
    journaled.push_back(CMacroLibrary::kIndexFileName);

    // The journal holds every file as it was: a crash at any later point is
    // undone when the folder is next opened (RecoverDeviceFolder).
    FolderJournal journal(request.folder);
    if (journal.Begin(journaled) != 0) {
        out.result = MacroDeleteResult::kProfileWriteFailed;
        out.failedPath = journal.JournalPath();
        return out;
    }
    auto undo = [&](MacroDeleteResult result, const std::string& failedPath) {
        if (out.currentChanged && request.storeCurrent)
            request.storeCurrent(before);
        if (journal.RollBack() != 0)
            DebugTrace("macro delete: the files could not all be put back; the next start will");
        out.currentChanged = false;
        out.result = result;
        out.failedPath = failedPath;
        return out;
    };

    for (ProfileFile& file : changed)
        if (file.profile.WriteDevice(file.profile.GetDocument(), file.path) != 0)
            return undo(MacroDeleteResult::kProfileWriteFailed, file.path);
    if (currentChanges && request.storeCurrent) {
        out.currentChanged = true;
        if (request.storeCurrent(fixedCurrent) != 0)
            return undo(MacroDeleteResult::kProfileWriteFailed, request.currentProfilePath);
    }
    std::string unusedFile;
    if (!library.Delete(request.index, &unusedFile))
        return undo(MacroDeleteResult::kLibraryWriteFailed, library.IndexPath());
    if (journal.Commit() != 0)
        return undo(MacroDeleteResult::kLibraryWriteFailed, journal.JournalPath());
    // Only now: until the journal went, an undo needed the macro's events.
    if (!unusedFile.empty())
        RemoveFile(unusedFile);
    out.profilesChanged = static_cast<int>(changed.size());
    out.result = MacroDeleteResult::kDeleted;
    return out;
}
