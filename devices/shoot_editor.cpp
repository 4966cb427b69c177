/*
 * Reads and writes the per-gun pattern files of a data folder for an editor that remembers a
 * current gun and shot. Each path is a folder string joined with PatternFileName, so both folders
 * must end in a separator. Reads go through the JSON utilities and tolerate missing files, and
 * writes replace whole files. EncodeShootBlock uses the same Events reader to gather every gun for
 * the firing block.
 */
#include "devices/shoot_editor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "devices/macro_block.h"
#include "profiles/file_io.h"
#include "profiles/json_file_util.h"

namespace {

// Returns the first nonzero result, from the read or the atomic write; the target is not touched
// when the read fails.
int CopyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    if (const int read = ReadWholeFile(from, bytes); read != 0)
        return read;
    return WriteFileAtomically(to, bytes);
}

// Anything that is not an object with an array under "Events", such as the null of an unreadable
// file, reads as an empty array, so callers never get a non-array.
Json::Value EventsOf(const Json::Value& document) {
    if (document.isObject() && document["Events"].isArray())
        return document["Events"];
    return Json::Value(Json::arrayValue);
}

}  // namespace

ShootEditor::ShootEditor(std::string dataFolder, std::string defaultFolder)
    : dataFolder_(std::move(dataFolder)), defaultFolder_(std::move(defaultFolder)) {}

std::string ShootEditor::PatternPath(int gun) const {
    return dataFolder_ + PatternFileName(gun);
}

std::string ShootEditor::DefaultPath(int gun) const {
    return defaultFolder_ + PatternFileName(gun);
}

int ShootEditor::RestoreUnreadablePatterns() {
    int without = 0;
    for (int gun = 0; gun < kShootGuns; ++gun) {
        // Only a file that yields a null document counts as unreadable; a readable file with bad
        // content is left alone.
        if (!CJsonFileUtil::ReadJsonFile(PatternPath(gun)).isNull())
            continue;
        if (CopyFile(DefaultPath(gun), PatternPath(gun)) != 0)
            ++without;
    }
    return without;
}

void ShootEditor::SelectGun(int gun) {
    // Out-of-range values are clamped, not rejected: SelectGun(7) selects gun 3 and SelectGun(-1)
    // gun 0, and NextShot at shot 29 stays at 29.
    gun_ = std::clamp(gun, 0, kShootGuns - 1);
}

void ShootEditor::SelectShot(int shot) {
    shot_ = std::clamp(shot, 0, kShotsPerPattern - 1);
}

Json::Value ShootEditor::Events(int gun) const {
    return EventsOf(CJsonFileUtil::ReadJsonFile(PatternPath(gun)));
}

Shot ShootEditor::ReadShot() const {
    return ShotOf(Events(gun_), shot_);
}

int ShootEditor::WriteShot(const Shot& shot) {
    if (!ShotInRange(shot))
        return EINVAL;
    Json::Value document = CJsonFileUtil::ReadJsonFile(PatternPath(gun_));
    // An unreadable or non-object file starts a fresh object, so the write leaves a file holding
    // only this shot and the zero-move shots before it.
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    Json::Value events = EventsOf(document);
    SetShot(events, shot_, shot);
    document["Events"] = events;
    return CJsonFileUtil::WriteJsonFile(PatternPath(gun_), document);
}

int ShootEditor::ResetGun() {
    std::string bytes;
    if (const int read = ReadWholeFile(DefaultPath(gun_), bytes); read != 0)
        return read;
    return WriteFileAtomically(PatternPath(gun_), bytes);
}

int ShootEditor::Import(const std::string& path, std::string& reason) {
    std::string bytes;
    if (const int read = ReadWholeFile(path, bytes); read != 0) {
        reason = std::strerror(read);
        return read;
    }
    // A file that is no pattern would be sent to the mouse as it is.
    if (!CheckPatternDocument(CJsonFileUtil::ParseJson(bytes), reason))
        return EINVAL;
    const int written = WriteFileAtomically(PatternPath(gun_), bytes);
    if (written != 0)
        reason = std::strerror(written);
    return written;
}

int ShootEditor::Export(const std::string& path) const {
    return CopyFile(PatternPath(gun_), path);
}

static_assert(kShootGuns == static_cast<int>(kFiringPatternCount));

std::vector<uint8_t> EncodeShootBlock(const std::string& folder) {
    ShootEditor files(folder, {});
    std::array<Json::Value, kFiringPatternCount> patterns;
    for (int gun = 0; gun < kShootGuns; ++gun)
        patterns[static_cast<size_t>(gun)] = files.Events(gun);
    return EncodeFiringBlock(patterns);
}
