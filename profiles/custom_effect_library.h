// Writing the user-defined lighting effects: the entries of a device kind's
// row of its library file ("LightInfo"[row]: "LightName", "Guid") and their
// step files (Guid + ".light" beside the library file, "LEDEffectList").
// What is written reads back unchanged through the library readers
// (LoadLightLibrary, LoadCustomEffect). Ids are plain file names; an entry
// whose id is not one is listed but its file is never touched. Files are
// written atomically; results are 0 or an errno value (ENOENT: no such
// entry, EINVAL: a name refused by CheckCustomEffectName or an id that is not
// a plain file name, EEXIST: another entry of the row has the name). The
// caller holds the device folder's lock.
#pragma once

#include <string>
#include <vector>

#include "profiles/profile_records.h"

struct CustomEffectEntry {
    std::string name;  // UTF-8
    std::string guid;
};

inline constexpr size_t kCustomEffectNameBytes = 64;

std::vector<CustomEffectEntry> ReadCustomEffects(const std::string& libraryPath, int row);
// 0 for a name an entry may take: not blank, no control characters, valid
// UTF-8 of at most kCustomEffectNameBytes bytes (EINVAL otherwise), and no
// other entry of `entries` but the one at `self` named the same (EEXIST).
int CheckCustomEffectName(const std::vector<CustomEffectEntry>& entries, const std::string& name,
                          size_t self = static_cast<size_t>(-1));
// A new effect at the end of the row; its fresh id goes to *guid. The steps
// file is written before the entry that names it.
int CreateCustomEffect(const std::string& libraryPath, int row, const std::string& name,
                       const std::vector<EffectStep>& steps, std::string* guid = nullptr);
int RenameCustomEffect(const std::string& libraryPath, int row, size_t index,
                       const std::string& name);
int WriteCustomEffectSteps(const std::string& libraryPath, int row, size_t index,
                           const std::vector<EffectStep>& steps);
// Empty for a missing entry or file (then *result says why when given).
std::vector<EffectStep> ReadCustomEffectSteps(const std::string& libraryPath, int row, size_t index,
                                              int* result = nullptr);
// The entry goes first, then its steps file.
int DeleteCustomEffect(const std::string& libraryPath, int row, size_t index);
// The steps file of an id, beside the library file.
std::string CustomEffectFilePath(const std::string& guid, const std::string& libraryPath);
