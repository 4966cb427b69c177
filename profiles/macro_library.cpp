// The macro library: "macro.config" and the ".mac" files of one device.
#include "profiles/macro_library.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <thread>

#include "link/debug_trace.h"
#include "profiles/file_io.h"
#include "profiles/folder_lock.h"
#include "profiles/json_file_util.h"
#include "profiles/text_helpers.h"

// Adds a '/' only when the folder is non-empty and lacks one. For example, "data/dev" becomes
// "data/dev/", so IndexPath and the macro file paths can simply append a file name. An empty
// folder stays empty, which leaves those paths relative.
CMacroLibrary::CMacroLibrary(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
}

std::string CMacroLibrary::IndexPath() const {
    return folder_ + kIndexFileName;
}

// For an entry with id "abc", this returns folder_ + "abc.mac".
std::string CMacroLibrary::MacroFilePath(int index) const {
    if (!ValidIndex(index))
        return {};
    const std::string& id = entries_[static_cast<size_t>(index)].guid;
    if (!IsPlainId(id))  // empty, or (after a failed repair) never a path
        return {};
    return folder_ + id + kMacroExtension;
}

bool CMacroLibrary::IsPlainId(std::string_view id) {
    if (!IsPlainFileName(id, kMaxIdBytes))
        return false;
    // Not valid UTF-8: the index writer would store another text, and the
    // entry would lose its file at the next write.
    const std::string text(id);
    return WideToUtf8(Utf8ToWide(text)) == text;
}

namespace {

// The "Guid" texts a damaged index still shows, in their order.
std::vector<std::string> GuidsInText(const std::string& text) {
    // Works on raw text rather than a JSON parser, so it still finds ids when the document no
    // longer parses. Spaces, tabs, line ends and the colon after the key are skipped. A value that
    // does not start with a quote is skipped, and a quote without a closing one ends the scan. For
    // example, "Guid" : "x1" yields x1.
    std::vector<std::string> guids;
    const std::string key = "\"Guid\"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        size_t i = at + key.size();
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                                   text[i] == '\n' || text[i] == ':'))
            ++i;
        if (i >= text.size() || text[i] != '"')
            continue;
        const size_t end = text.find('"', i + 1);
        if (end == std::string::npos)
            break;
        guids.push_back(text.substr(i + 1, end - i - 1));
    }
    return guids;
}

// The ids of the macro files in folder, sorted (time stamps: oldest first).
std::vector<std::string> MacroFileIds(const std::string& folder) {
    // A name must be longer than ".mac" and end with it, so ".", ".." and a file named just ".mac"
    // are never taken. The ids are not checked here, and RebuildDamagedIndex filters them with
    // IsPlainId. The sort is plain byte order.
    std::vector<std::string> ids;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return ids;
    const std::string extension = CMacroLibrary::kMacroExtension;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            ids.push_back(name.substr(0, name.size() - extension.size()));
    }
    closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

const std::vector<MacroEntry>& CMacroLibrary::Load() {
    // All the per-load state is reset first, so RebuildNote, RepairedIds and RepairWriteFailed
    // report only this call.
    entries_.clear();
    repaired_ = 0;
    repairWriteFailed_ = false;
    rebuildNote_.clear();
    const Json::Value document = CJsonFileUtil::ReadJsonFile(IndexPath());
    if (!document.isObject() || !document["MacroInfo"].isArray()) {
        struct stat st {};
        // A file that cannot be read as an index is told apart from a missing one by lstat. If it
        // is missing, the library stays empty and nothing is written. If it exists, the index is
        // rebuilt.
        if (lstat(IndexPath().c_str(), &st) == 0)
            RebuildDamagedIndex();
        return entries_;
    }
    const Json::Value& info = document["MacroInfo"];
    for (const Json::Value& item : info) {
        MacroEntry entry;
        // A malformed item still yields an entry with empty name and id, so the library indexes of
        // later entries, which keys store, do not shift.
        if (item.isObject()) {
            if (item["MacroName"].isString())
                entry.name = item["MacroName"].asString();
            if (item["Guid"].isString())
                entry.guid = item["Guid"].asString();
        }
        entries_.push_back(std::move(entry));
    }
    // An id that is no plain file name could make a read, a save or a delete
    // reach outside the folder: such an entry gets a fresh id (its events are
    // lost, they were never reachable), and the mended index is written back.
    // An empty id stays empty: saving refuses it.
    for (MacroEntry& entry : entries_) {
        if (entry.guid.empty() || IsPlainId(entry.guid))
            continue;
        entry.guid.clear();  // FreshId must not see the old text as taken
        entry.guid = FreshId();
        ++repaired_;
    }
    if (repaired_ > 0)
        repairWriteFailed_ = !WriteIndex(entries_);
    return entries_;
}

// "macro.config" is there but holds no index: an empty library would let the
// next new macro take index 0, which keys of the profiles may use for another
// macro. The file is kept aside and the index rebuilt: first the ids the
// damaged text still shows, in their order (so their indexes stay), then the
// other macro files of the folder, oldest first.
void CMacroLibrary::RebuildDamagedIndex() {
    std::string text;
    ReadWholeFile(IndexPath(), text);
    std::vector<std::string> ids;
    // Duplicates keep their first position. Ids from the damaged text come before those found only
    // as files, and std::find keeps each id once.
    for (const std::string& id : GuidsInText(text))
        if (IsPlainId(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    for (const std::string& id : MacroFileIds(folder_))
        if (IsPlainId(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    // Ids past kMaxMacros get no entry, but their files stay in the folder.
    if (ids.size() > kMaxMacros)
        ids.resize(kMaxMacros);
    for (const std::string& id : ids) {
        // Named after the macro file, which keeps its name as saved last.
        const Json::Value macro = CJsonFileUtil::ReadJsonFile(folder_ + id + kMacroExtension);
        std::string name = macro.isObject() && macro["MacroName"].isString()
                               ? ValidMacroName(macro["MacroName"].asString(), {})
                               : id;
        if (IsBlank(name))
            name = id;
        // ImportName keeps rebuilt names unique against the entries added so far. For example, two
        // files whose "MacroName" is "Copy" become "Copy" and "Copy(2)".
        entries_.push_back({ImportName(name, entries_), id});
    }
    // The kept name is, for example, "macro.config.<time stamp>.unreadable" in the same folder.
    const std::string kept = IndexPath() + "." + CJsonFileUtil::MakeTimeStampName() + ".unreadable";
    const bool keptAside = RenameFile(IndexPath(), kept) == 0;
    // The new index is written only after the rename succeeds, so the damaged file is never
    // overwritten. entries_ holds the rebuilt list either way.
    const bool written = keptAside && WriteIndex(entries_);
    rebuildNote_ = std::string(kIndexFileName) + " holds no macro index; " +
                   (keptAside ? "it was kept as " + kept + " and " : "") +
                   "the index was rebuilt from " + std::to_string(entries_.size()) + " macro(s)" +
                   (written ? "" : " (in memory only: it could not be written)");
    DebugTrace(rebuildNote_);
}

std::string CMacroLibrary::ValidMacroName(const std::string& text,
                                          const std::vector<MacroEntry>& entries) {
    std::wstring wide = Utf8ToWide(text);
    // Replaces C0 controls, DEL and C1 controls with spaces. The c >= 0 test matters where wchar_t
    // is signed. Spaces inside the name are kept, so "\tMy\nMacro " becomes "My Macro".
    for (wchar_t& c : wide)
        if ((c >= 0 && c < 0x20) || (c >= 0x7F && c < 0xA0))
            c = L' ';
    size_t begin = 0;
    size_t end = wide.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(wide[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(wide[end - 1])))
        --end;
    wide = wide.substr(begin, end - begin);
    const std::string name = WideToUtf8(wide);
    return name.empty() ? DefaultName(entries) : name;
}

bool CMacroLibrary::WriteIndex(const std::vector<MacroEntry>& entries) const {
    // The whole document is built from the entries passed in, and entries_ is left unchanged.
    // Callers pass a copy named next and adopt it only when this returns true, so memory and file
    // stay alike after a failed write.
    Json::Value document(Json::objectValue);
    Json::Value& info = document["MacroInfo"] = Json::Value(Json::arrayValue);
    for (const MacroEntry& entry : entries) {
        Json::Value item(Json::objectValue);
        item["MacroName"] = entry.name;
        item["Guid"] = entry.guid;
        info.append(item);
    }
    return CJsonFileUtil::WriteJsonFile(IndexPath(), document) == 0;
}

// The time stamp names files; two macros made within one millisecond would
// share a file, so wait for the next stamp while the id is taken.
std::string CMacroLibrary::FreshId() const {
    std::string id = CJsonFileUtil::MakeTimeStampName();
    // An id counts as taken if an entry names it or its .mac file already exists. After 1000 taken
    // stamps, the last stamp is returned without a further check.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const bool taken = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const MacroEntry& e) { return e.guid == id; }) ||
                           access((folder_ + id + kMacroExtension).c_str(), F_OK) == 0;
        if (!taken)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        id = CJsonFileUtil::MakeTimeStampName();
    }
    return id;
}

bool CMacroLibrary::SameName(const std::string& a, const std::string& b) {
    const std::wstring wa = Utf8ToWide(a);
    const std::wstring wb = Utf8ToWide(b);
    // The four-iterator std::equal makes names of different lengths unequal. Characters are
    // compared after std::towlower, which depends on the current locale. For example, "Macro_1"
    // and "macro_1" are the same name.
    return std::equal(wa.begin(), wa.end(), wb.begin(), wb.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
    });
}

namespace {

bool NameTaken(const std::string& name, const std::vector<MacroEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const MacroEntry& e) { return CMacroLibrary::SameName(e.name, name); });
}

}  // namespace

std::string CMacroLibrary::DefaultName(const std::vector<MacroEntry>& entries) {
    // The loop always ends, because a finite list can take only finitely many names. For example,
    // with "macro_1" and "MACRO_2" present, it returns "macro_3".
    for (size_t n = 1;; ++n) {
        std::string name = "macro_" + std::to_string(n);
        if (!NameTaken(name, entries))
            return name;
    }
}

std::string CMacroLibrary::ImportName(const std::string& title,
                                      const std::vector<MacroEntry>& entries) {
    std::string name = title;
    // Suffixes are added to the growing name, not to the title. If "A" and "A(2)" are taken, the
    // next attempt is "A(2)(3)". The title is used as given, and callers pass it through
    // ValidMacroName first.
    for (size_t suffix = 2; NameTaken(name, entries); ++suffix)
        name += "(" + std::to_string(suffix) + ")";
    return name;
}

std::string CMacroLibrary::NormaliseDelay(std::string_view text) {
    // For example, " 0042ms" gives "42", while "000", "" and "-5" all give "0". No upper bound
    // applies here, so "99999" stays "99999".
    size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    std::string digits;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        digits += text[i++];
    return digits.empty() ? "0" : digits;
}

// The mutating operations hold the folder's lock and work on the index as
// the file holds it then. Those that name a macro by index check that the
// index still names the macro the caller saw.
bool CMacroLibrary::ReloadUnchanged(int index) {
    // The id is captured before Load, because Load replaces entries_. If another writer removed an
    // earlier macro, the same index now holds a different id, and the call returns false.
    const std::string guid = ValidIndex(index) ? entries_[static_cast<size_t>(index)].guid : "";
    const bool valid = ValidIndex(index);
    Load();
    return valid && ValidIndex(index) && entries_[static_cast<size_t>(index)].guid == guid;
}

std::string CMacroLibrary::Create() {
    const FolderLock lock(folder_);
    Load();
    // The count is checked against the index as reloaded under the lock, not the one this object
    // last saw.
    if (entries_.size() >= kMaxMacros)
        return {};
    std::vector<MacroEntry> next = entries_;
    next.push_back({DefaultName(entries_), FreshId()});
    if (!WriteIndex(next))
        return {};
    entries_ = std::move(next);
    return entries_.back().name;
}

MacroRenameResult CMacroLibrary::Rename(int index, const std::string& name) {
    const FolderLock lock(folder_);
    if (!ReloadUnchanged(index))
        return MacroRenameResult::kNoSelection;
    // Blank is tested before duplicate. The renamed entry is included in NameTaken, so changing
    // only the case of its own name gives kDuplicate.
    if (IsBlank(name))
        return MacroRenameResult::kBlank;
    if (NameTaken(name, entries_))
        return MacroRenameResult::kDuplicate;
    std::vector<MacroEntry> next = entries_;
    next[static_cast<size_t>(index)].name = name;
    if (!WriteIndex(next))
        return MacroRenameResult::kWriteFailed;
    entries_ = std::move(next);
    return MacroRenameResult::kRenamed;
}

bool CMacroLibrary::Delete(int index, std::string* fileToRemove) {
    const FolderLock lock(folder_);
    if (!ReloadUnchanged(index))
        return false;
    // The path and id are taken before the erase, because the index then shifts. The id is a copy,
    // since entries_ is replaced by the move that follows.
    const std::string file = MacroFilePath(index);
    const std::string id = entries_[static_cast<size_t>(index)].guid;
    std::vector<MacroEntry> next = entries_;
    next.erase(next.begin() + index);
    if (!WriteIndex(next))
        return false;
    entries_ = std::move(next);
    // A hand-copied entry may share the file: it stays while another entry names it.
    const bool shared = std::any_of(entries_.begin(), entries_.end(),
                                    [&](const MacroEntry& e) { return e.guid == id; });
    // An empty id gives an empty path, so no file is named for removal.
    const std::string unused = !file.empty() && !shared ? file : "";
    if (fileToRemove)
        *fileToRemove = unused;
    else if (!unused.empty())
        RemoveFile(unused);  // a missing file is fine
    return true;
}

int CMacroLibrary::Save(int index, std::vector<MacroRow>& rows) {
    // This check runs before the lock is taken. For example, 60 rows return 2, and nothing is
    // written.
    if (rows.size() > kMaxEditorEvents)
        return static_cast<int>(rows.size() - kMaxEditorEvents);
    const FolderLock lock(folder_);
    if (!ReloadUnchanged(index) || MacroFilePath(index).empty())
        return -1;
    Json::Value events(Json::arrayValue);
    for (MacroRow& row : rows) {
        // The delay is normalised even on the row that ends the walk. Rows after the first empty
        // or unparseable event are neither normalised nor saved.
        row.delay = NormaliseDelay(row.delay);
        if (row.event.empty())
            break;
        Json::Value event = CJsonFileUtil::ParseJson(row.event);
        if (!event.isObject())
            break;
        // The delay is stored as decimal text, which overrides any "Delay" the event text held.
        event["Delay"] = row.delay;
        events.append(event);
        row.event = CJsonFileUtil::StyledText(event);
    }
    // The name and id come from the index as reloaded under the lock, so a rename by another
    // writer is kept.
    const MacroEntry& entry = entries_[static_cast<size_t>(index)];
    Json::Value document(Json::objectValue);
    document["MacroName"] = entry.name;
    document["Guid"] = entry.guid;
    document["Events"] = events;
    document["Version"] = kMacroFileVersion;
    return CJsonFileUtil::WriteJsonFile(MacroFilePath(index), document) == 0 ? 0 : -1;
}

// No lock is taken and nothing is reloaded, so the index is the one from the last Load.
Json::Value CMacroLibrary::ReadEvents(int index) const {
    if (MacroFilePath(index).empty())
        return Json::Value(Json::arrayValue);
    const Json::Value document = CJsonFileUtil::ReadJsonFile(MacroFilePath(index));
    if (!document.isObject() || !document["Events"].isArray())
        return Json::Value(Json::arrayValue);
    return document["Events"];
}

MacroImportResult CMacroLibrary::Import(const std::string& path, int* newIndex) {
    if (path.empty())
        return MacroImportResult::kNoPath;
    std::string bytes;
    // The source is read before the lock is taken. Only the library change runs under it, and the
    // bytes are not checked here.
    if (ReadWholeFile(path, bytes) != 0)
        return MacroImportResult::kUnreadable;
    const FolderLock lock(folder_);
    Load();
    if (entries_.size() >= kMaxMacros)
        return MacroImportResult::kLibraryFull;
    // The file title becomes a name as a rename would take it.
    const MacroEntry entry{
        ImportName(ValidMacroName(WideToUtf8(CJsonFileUtil::GetFileTitle(path)), entries_),
                   entries_),
        FreshId()};
    const std::string file = folder_ + entry.guid + kMacroExtension;
    // The macro file is written before the index, so the index never names a file that was not
    // written. If the index write then fails, the new file is removed again.
    if (WriteFileAtomically(file, bytes) != 0)
        return MacroImportResult::kWriteFailed;
    std::vector<MacroEntry> next = entries_;
    next.push_back(entry);
    if (!WriteIndex(next)) {
        RemoveFile(file);
        return MacroImportResult::kWriteFailed;
    }
    entries_ = std::move(next);
    if (newIndex)
        *newIndex = static_cast<int>(entries_.size() - 1);
    return MacroImportResult::kImported;
}

bool CMacroLibrary::Export(int index, const std::string& path) const {
    if (MacroFilePath(index).empty() || path.empty())
        return false;
    std::string bytes;
    if (ReadWholeFile(MacroFilePath(index), bytes) != 0)
        return false;
    return WriteFileAtomically(path, bytes) == 0;
}

namespace {

bool IsEventType(const Json::Value& type) {
    if (!type.isInt())
        return false;
    const int t = type.asInt();
    // Only 1 to 5, 9 and 10 pass, and an integer stored as text does not.
    return (t >= 1 && t <= 5) || t == 9 || t == 10;
}

// "Delay": decimal digits or an integer, 0–65535.
bool IsDelay(const Json::Value& delay) {
    // The text form must be digits only, without sign or spaces, which is stricter than
    // NormaliseDelay. For example, "00100" passes as 100, "65536" fails and " 5" fails.
    if (delay.isString()) {
        const std::string text = delay.asString();
        if (text.empty() || text.size() > 10)
            return false;
        unsigned long value = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + static_cast<unsigned long>(c - '0');
        }
        return value <= CMacroLibrary::kMaxDelay;
    }
    return delay.isInt() && delay.asInt() >= 0 &&
           delay.asInt() <= static_cast<int>(CMacroLibrary::kMaxDelay);
}

}  // namespace

bool CMacroLibrary::CheckMacroDocument(const Json::Value& document, size_t maxEvents,
                                       std::string& reason) {
    if (!document.isObject()) {
        reason = document.isNull() ? "not a JSON document" : "not a JSON object";
        return false;
    }
    const Json::Value& events = document["Events"];
    if (!events.isArray()) {
        reason = "it has no \"Events\" array";
        return false;
    }
    if (events.size() > maxEvents) {
        reason = std::to_string(events.size()) + " events, more than " + std::to_string(maxEvents);
        return false;
    }
    // The first bad event ends the check. The reason names its zero-based index and the first
    // failing member, in the order Button, Action, Type, Delay. Only an event that passes every
    // test reaches continue.
    for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
        const Json::Value& e = events[i];
        const std::string where = "event " + std::to_string(i) + ": ";
        if (!e.isObject())
            reason = where + "not an object";
        else if (!e["Button"].isInt() || e["Button"].asInt() < 0 || e["Button"].asInt() > 255)
            reason = where + "\"Button\" must be an integer 0-255";
        else if (!e["Action"].isString() ||
                 (e["Action"].asString() != "down" && e["Action"].asString() != "up"))
            reason = where + "\"Action\" must be \"down\" or \"up\"";
        else if (!IsEventType(e["Type"]))
            reason = where + "\"Type\" must be 1-5, 9 or 10";
        else if (!IsDelay(e["Delay"]))
            reason = where + "\"Delay\" must be decimal digits or an integer, 0-65535";
        else
            continue;
        return false;
    }
    return true;
}
