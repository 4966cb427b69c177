// Whole-file reading and writing for the program's data files. Reads are
// bounded; writes go to a temporary file in the same folder that is synced and
// then renamed over the old file, so a crash, a full disk or a missing
// permission never leaves a half-written file behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "link/bounded_read.h"

// Replaces the file at path with text. The new file is created next to the old
// one as ".NAME.XXXXXX", written, synced and renamed into place; it keeps the
// old file's permission bits, a new file gets 0644 less the umask. A symbolic
// link at path is never written through (nor replaced): ELOOP. On failure the
// temporary file is removed, the old file is left as it was and the errno
// value of the failing step is returned (0: done).
int WriteFileAtomically(const std::string& path, const std::string& text);

// Temporary files of writes that never finished (the process was killed
// between creating and renaming one) stay behind. Removes those of our own
// pattern (".NAME.XXXXXX", a regular file) in folder that were last changed
// at least minAgeSeconds ago (the program's own writes in a device folder
// hold its lock, which the caller holds; the margin spares a write of another
// program in progress). Returns how many were removed.
inline constexpr int kStaleTemporaryAgeSeconds = 10;
int RemoveStaleTemporaryFiles(const std::string& folder,
                              int minAgeSeconds = kStaleTemporaryAgeSeconds);
// True when name has the pattern of WriteFileAtomically's temporary files.
bool IsTemporaryFileName(std::string_view name);

// Renames from to to and counts the step (see CountFileStep). Returns 0 or the
// errno value.
int RenameFile(const std::string& from, const std::string& to);
// Removes path (a missing file counts as done) and counts the step.
int RemoveFile(const std::string& path);

// Test hook for crash consistency: every rename and removal of a data file
// counts as one step. When the environment variable R730_TEST_KILL_AFTER_STEPS
// holds N >= 1, the process kills itself (SIGKILL) right after its N-th step,
// as a crash at that point would leave the files.
void CountFileStep();

// True when name can name a file directly inside a folder: not empty, at most
// maxBytes long, not "." or "..", and without a path separator or a control
// character. Identifiers read from the program's files are checked with it
// before they become part of a path.
bool IsPlainFileName(std::string_view name, size_t maxBytes);
