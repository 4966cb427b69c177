/*
 * Makes a change to several files of one folder undoable after a crash. Begin records each named
 * file in a JSON journal, as lowercase hex bytes or as null for a missing file, and writes the
 * journal atomically before any file changes. Commit deletes the journal after the last write.
 * RollBack rewrites or removes each recorded file and then commits. UndoUnfinishedChange runs
 * RollBack whenever a journal exists, and RecoverDeviceFolder adds the removal of stale temporary
 * files after that undo.
 */
#include "profiles/folder_journal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <json/json.h>

#include "link/debug_trace.h"
#include "profiles/file_io.h"
#include "profiles/json_file_util.h"

namespace {

constexpr char kJournalFormat[] = "r730 undo journal";
constexpr size_t kMaxNameBytes = 240;

// Each byte becomes two lowercase digits: the bytes 0x0A 0xFF become "0aff".
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Only lowercase digits are accepted, matching what Hex writes.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// An odd length or any other character rejects the whole text.
bool FromHex(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

}  // namespace

FolderJournal::FolderJournal(std::string folder) : folder_(std::move(folder)) {
    // Ensures a trailing slash so that folder_ + name forms a path.
    if (folder_.empty() || folder_.back() != '/')
        folder_ += '/';
}

std::string FolderJournal::JournalPath() const {
    return folder_ + kJournalFileName;
}

int FolderJournal::Begin(const std::vector<std::string>& names) {
    Json::Value journal(Json::objectValue);
    journal["format"] = kJournalFormat;
    Json::Value& files = journal["files"] = Json::Value(Json::arrayValue);
    for (const std::string& name : names) {
        // An unusable name fails before anything is written, so no journal exists afterwards.
        if (!IsPlainFileName(name, kMaxNameBytes))
            return EINVAL;
        Json::Value file(Json::objectValue);
        file["name"] = name;
        std::string bytes;
        const int error = ReadWholeFile(folder_ + name, bytes);
        if (error == ENOENT)
            file["bytes"] = Json::Value();  // missing: removed again on undo
        else if (error != 0)
            return error;  // a file that cannot be read cannot be put back
        else
            file["bytes"] = Hex(bytes);
        files.append(file);
    }
    return CJsonFileUtil::WriteJsonFile(JournalPath(), journal);
}

int FolderJournal::Commit() {
    return RemoveFile(JournalPath());
}

int FolderJournal::RollBack() {
    const Json::Value journal = CJsonFileUtil::ReadJsonFile(JournalPath());
    // Anything other than a well-formed journal of this format gives EINVAL, which
    // UndoUnfinishedChange treats as unusable.
    if (!journal.isObject() || journal["format"] != kJournalFormat || !journal["files"].isArray())
        return EINVAL;
    int first = 0;
    for (const Json::Value& file : journal["files"]) {
        const std::string name = file["name"].isString() ? file["name"].asString() : "";
        // A bad entry is remembered as EINVAL but does not stop the other files from being
        // restored. The journal's own name is refused so that a restore cannot overwrite the
        // journal.
        if (!IsPlainFileName(name, kMaxNameBytes) || name == kJournalFileName) {
            first = first != 0 ? first : EINVAL;
            continue;
        }
        int error = 0;
        std::string bytes;
        std::string now;
        const int readNow = ReadWholeFile(folder_ + name, now);
        if (file["bytes"].isNull())
            error = RemoveFile(folder_ + name);
        else if (!file["bytes"].isString() || !FromHex(file["bytes"].asString(), bytes))
            error = EINVAL;
        else if (readNow != 0 || now != bytes)  // a file the change never reached stays
            error = WriteFileAtomically(folder_ + name, bytes);
        if (error != 0 && first == 0)
            first = error;
    }
    // The journal is removed only when every entry was restored, so after a partial failure the
    // next recovery tries again.
    if (first != 0)
        return first;
    return Commit();
}

std::string UndoUnfinishedChange(const std::string& folder) {
    std::string note;
    FolderJournal journal(folder);
    struct stat st {};
    if (lstat(journal.JournalPath().c_str(), &st) == 0) {
        const int error = journal.RollBack();
        if (error == 0) {
            note = "a change that an earlier run left unfinished was undone";
        } else {
            // Unusable (not ours, or damaged by hand): kept aside, not applied.
            const std::string kept =
                journal.JournalPath() + "." + CJsonFileUtil::MakeTimeStampName() + ".unreadable";
            note = "a change that an earlier run left unfinished could not be undone (" +
                   std::string(std::strerror(error)) + ")";
            // Only an unusable journal is renamed aside. Any other failure leaves the journal in
            // place for the next lock holder.
            if (error == EINVAL && RenameFile(journal.JournalPath(), kept) == 0)
                note += "; its journal was kept as " + kept;
        }
        DebugTrace(note + ": " + folder);
    }
    return note;
}

std::string RecoverDeviceFolder(const std::string& folder) {
    const std::string note = UndoUnfinishedChange(folder);
    // Uses the default age margin, so temporary files changed within the last
    // kStaleTemporaryAgeSeconds seconds are kept.
    const int removed = RemoveStaleTemporaryFiles(folder);
    if (removed > 0)
        DebugTrace("removed " + std::to_string(removed) + " stale temporary file(s) in " + folder);
    return note;
}
