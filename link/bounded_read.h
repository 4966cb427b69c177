// Whole-file reading of the program's own files (profiles, libraries, the
// simulator's configuration and state): bounded in size, regular files only,
// so that a hostile path (/dev/zero, a FIFO, a huge file) neither blocks nor
// exhausts memory.
#pragma once

#include <cstddef>
#include <string>

// Files larger than this read as unreadable.
inline constexpr size_t kMaxDataFileSize = 16u * 1024u * 1024u;

// Reads the regular file at path whole into text. Returns 0 or the errno value
// of the failing step (EFBIG for a file larger than kMaxDataFileSize, EIO for a
// short read, EINVAL for something that is not a regular file); text is empty
// on failure.
int ReadWholeFile(const std::string& path, std::string& text);

// The reason for a ReadWholeFile failure, for a message ("not a regular
// file", "larger than 16 MB", or the system's text).
std::string ReadFailureText(int error);
