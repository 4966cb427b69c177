/*
 * Keeps a library file's rows of custom effects and their ".light" step files in step. Each
 * operation reads the library again, finds the entry with Entry, changes the row or the steps
 * file, and writes the file back through CJsonFileUtil. Creation writes the steps file before
 * appending the entry and removes that file again if the library write fails. Deletion writes the
 * library without the entry before removing the file. Either way, a failure leaves at worst a
 * steps file that no entry names. Names are checked against the row as ReadCustomEffects lists it,
 * and stored Guids must pass PlainId before a path built from them is written or removed.
 */
#include "profiles/custom_effect_library.h"

#include <json/json.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "profiles/file_io.h"
#include "profiles/json_file_util.h"
#include "profiles/light_sections.h"

namespace {

constexpr size_t kIdBytes = 64;

bool PlainId(const std::string& guid) {
    // The check runs on the file name actually built, so the length limit is kIdBytes for the id
    // plus six for ".light".
    return IsPlainFileName(guid + ".light", kIdBytes + 6);
}

bool Blank(const std::string& name) {
    // An empty name counts as blank as well, like " \t".
    return name.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Well-formed UTF-8 without control characters.
bool PrintableUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The control check runs on the first byte of each sequence; continuation bytes are all
        // 0x80 or above.
        if (c < 0x20 || c == 0x7F)
            return false;
        // The lead byte sets the length: 110xxxxx is two bytes, 1110xxxx three, 11110xxx four. For
        // example, 0xE2 >> 4 == 14 gives 3, while a stray continuation byte or a byte from 0xF8 up
        // gives 0 and fails.
        const size_t length = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        // Lead bytes 0xC0 and 0xC1 could only encode ASCII in two bytes and are refused; a
        // sequence cut off by the end of the string fails too.
        if (length == 0 || (length > 1 && c < 0xC2) || i + length > s.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The row of the library document, made an array (and the rows before it) when missing.
Json::Value& Row(Json::Value& library, int row) {
    if (!library.isObject())
        library = Json::Value(Json::objectValue);
    Json::Value& rows = library["LightInfo"];
    if (!rows.isArray())
        rows = Json::Value(Json::arrayValue);
    // Every row up to `row` is made an array so the index exists. For example, row 2 on a library
    // with one row adds two empty rows, and a non-array row in between is replaced.
    for (int i = 0; i <= row; ++i)
        if (!rows[static_cast<Json::ArrayIndex>(i)].isArray())
            rows[static_cast<Json::ArrayIndex>(i)] = Json::Value(Json::arrayValue);
    return rows[static_cast<Json::ArrayIndex>(row)];
}

// Null for a negative row, a missing row, an index past the row's end or an element that is not an
// object; callers treat each of these as no such entry.
const Json::Value* Entry(const Json::Value& library, int row, size_t index) {
    if (row < 0 || !library.isObject())
        return nullptr;
    const Json::Value& rows = library["LightInfo"];
    if (!rows.isArray() || static_cast<size_t>(row) >= rows.size())
        return nullptr;
    const Json::Value& r = rows[static_cast<Json::ArrayIndex>(row)];
    if (!r.isArray() || index >= r.size() || !r[static_cast<Json::ArrayIndex>(index)].isObject())
        return nullptr;
    return &r[static_cast<Json::ArrayIndex>(index)];
}

std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}

std::string FreshId(const std::string& libraryPath, const Json::Value& library, int row) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Tries "light_<ms>_0", "light_<ms>_1", … until one names neither an existing steps file nor
    // an entry of the row; the row is read from the file again for each try.
    for (int n = 0;; ++n) {
        char id[48];
        std::snprintf(id, sizeof id, "light_%lld_%d", ms, n);
        bool taken = std::filesystem::exists(CustomEffectFilePath(id, libraryPath));
        for (const CustomEffectEntry& e : ReadCustomEffects(libraryPath, row))
            taken = taken || e.guid == id;
        (void)library;
        if (!taken)
            return id;
    }
}

}  // namespace

// A Guid starting with '/' is taken as absolute; otherwise it goes beside the library.
// "/d/lib.json" with "abc" gives "/d/abc.light", and a library path without '/' gives "abc.light".
std::string CustomEffectFilePath(const std::string& guid, const std::string& libraryPath) {
    const std::string file = guid + ".light";
    if (!file.empty() && file.front() == '/')
        return file;
    const size_t slash = libraryPath.rfind('/');
    if (slash == std::string::npos)
        return file;
    return libraryPath.substr(0, slash + 1) + file;
}

int CheckCustomEffectName(const std::vector<CustomEffectEntry>& entries, const std::string& name,
                          size_t self) {
    if (Blank(name) || name.size() > kCustomEffectNameBytes || !PrintableUtf8(name))
        return EINVAL;
    // `self` leaves out the entry being renamed, so it may keep its own name; the default value
    // matches no index.
    for (size_t i = 0; i < entries.size(); ++i)
        if (i != self && entries[i].name == name)
            return EEXIST;
    return 0;
}

std::vector<CustomEffectEntry> ReadCustomEffects(const std::string& libraryPath, int row) {
    std::vector<CustomEffectEntry> entries;
    const Json::Value library = CJsonFileUtil::ReadJsonFile(libraryPath);
    for (size_t i = 0;; ++i) {
        const Json::Value* e = Entry(library, row, i);
        if (!e) {
            // Elements that are not objects still count as places in the row.
            const Json::Value& rows = library.isObject() ? library["LightInfo"] : library;
            if (!rows.isArray() || row < 0 || static_cast<size_t>(row) >= rows.size() ||
                i >= rows[static_cast<Json::ArrayIndex>(row)].size())
                break;
            entries.push_back({});
            continue;
        }
        entries.push_back({Text((*e)["LightName"]), Text((*e)["Guid"])});
    }
    return entries;
}

int CreateCustomEffect(const std::string& libraryPath, int row, const std::string& name,
                       const std::vector<EffectStep>& steps, std::string* guid) {
    if (row < 0)
        return EINVAL;
    // The name is checked against the stored row before anything is written.
    if (const int r = CheckCustomEffectName(ReadCustomEffects(libraryPath, row), name); r != 0)
        return r;
    Json::Value library = CJsonFileUtil::ReadJsonFile(libraryPath);
    const std::string id = FreshId(libraryPath, library, row);
    if (const int r = CJsonFileUtil::WriteJsonFile(CustomEffectFilePath(id, libraryPath),
                                                   WriteEffectSteps(steps));
        r != 0)
        return r;
    Json::Value entry(Json::objectValue);
    entry["LightName"] = name;
    entry["Guid"] = id;
    Row(library, row).append(entry);
    if (const int r = CJsonFileUtil::WriteJsonFile(libraryPath, library); r != 0) {
        // The library write failed after the steps file was written; removing that file leaves
        // nothing behind from this call.
        RemoveFile(CustomEffectFilePath(id, libraryPath));  // nothing names it
        return r;
    }
    if (guid)
        *guid = id;
    return 0;
}

int RenameCustomEffect(const std::string& libraryPath, int row, size_t index,
                       const std::string& name) {
    Json::Value library = CJsonFileUtil::ReadJsonFile(libraryPath);
    if (!Entry(library, row, index))
        return ENOENT;
    // Passing `index` as self lets renaming to the current name succeed, while another entry's
    // name gives EEXIST.
    if (const int r = CheckCustomEffectName(ReadCustomEffects(libraryPath, row), name, index);
        r != 0)
        return r;
    // Entry has already shown that the row holds this index, so Row only returns the existing row
    // here.
    Row(library, row)[static_cast<Json::ArrayIndex>(index)]["LightName"] = name;
    return CJsonFileUtil::WriteJsonFile(libraryPath, library);
}

int WriteCustomEffectSteps(const std::string& libraryPath, int row, size_t index,
                           const std::vector<EffectStep>& steps) {
    const Json::Value library = CJsonFileUtil::ReadJsonFile(libraryPath);
    const Json::Value* e = Entry(library, row, index);
    if (!e)
        return ENOENT;
    const std::string guid = Text((*e)["Guid"]);
    // An entry whose Guid fails PlainId is refused with EINVAL instead of being written through a
    // path built from it.
    if (!PlainId(guid))
        return EINVAL;
    return CJsonFileUtil::WriteJsonFile(CustomEffectFilePath(guid, libraryPath),
                                        WriteEffectSteps(steps));
}

std::vector<EffectStep> ReadCustomEffectSteps(const std::string& libraryPath, int row, size_t index,
                                              int* result) {
    const Json::Value library = CJsonFileUtil::ReadJsonFile(libraryPath);
    const Json::Value* e = Entry(library, row, index);
    const std::string guid = e ? Text((*e)["Guid"]) : std::string();
    if (result)
        *result = !e ? ENOENT : !PlainId(guid) ? EINVAL : 0;
    if (!e || !PlainId(guid))
        return {};
    return ReadEffectSteps(CJsonFileUtil::ReadJsonFile(CustomEffectFilePath(guid, libraryPath)));
}

int DeleteCustomEffect(const std::string& libraryPath, int row, size_t index) {
    Json::Value library = CJsonFileUtil::ReadJsonFile(libraryPath);
    const Json::Value* e = Entry(library, row, index);
    if (!e)
        return ENOENT;
    const std::string guid = Text((*e)["Guid"]);
    Json::Value removed;
    // Later entries move down one index.
    Row(library, row).removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
    if (const int r = CJsonFileUtil::WriteJsonFile(libraryPath, library); r != 0)
        return r;
    // The file is removed only for a plain id. ENOENT counts as done, and any other failure is
    // returned although the entry is already gone from the written library.
    if (PlainId(guid)) {
        const int r = RemoveFile(CustomEffectFilePath(guid, libraryPath));
        if (r != 0 && r != ENOENT)
            return r;
    }
    return 0;
}
