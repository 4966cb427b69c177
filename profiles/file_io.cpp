/*
 * Writes whole files so that a crash cannot leave a partial file, and cleans up what interrupted
 * writes leave behind. WriteFileAtomically creates a hidden temporary file next to the target with
 * mkostemp. FillTemporary then sets the temporary file's mode, writes it and syncs it; RenameFile
 * moves it over the target and the folder is synced. If any step fails, the temporary file is
 * unlinked and the target stays as it was. RemoveStaleTemporaryFiles later deletes leftovers that
 * IsTemporaryFileName recognises. RenameFile and RemoveFile each count one step for CountFileStep,
 * which can kill the process after a chosen step.
 */
#include "profiles/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "link/debug_trace.h"

namespace {

// Falls back to EIO when a failing call left errno at 0, so a failure is never reported as 0,
// which callers read as success.
int LastError() {
    return errno != 0 ? errno : EIO;
}

void TraceFailure(const char* step, const std::string& path, int error) {
    if (!DebugTraceEnabled())
        return;
    DebugTrace("WriteFile " + std::string(step) + " failed (" + std::to_string(error) + " " +
               std::strerror(error) + "): " + path);
}

// EINTR from close counts as closed; any other close failure is returned as an errno value.
int CloseChecked(int fd) {
    if (close(fd) != 0 && errno != EINTR)
        return LastError();
    return 0;
}

// The umask of the process, read without changing it (changing it would race
// with other threads creating files).
mode_t CurrentUmask() {
    // Reads the "Umask:" line of the process's status file as octal; if the file cannot be opened
    // or has no such line, 022 is assumed.
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return 022;
    mode_t mask = 022;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value & 0777);
            break;
        }
    }
    std::fclose(status);  // a read-only stream: nothing can be lost on closing
    return mask;
}

// "a/b/c" gives "a/b", "/c" gives "/" and a bare "c" gives ".", so the temporary file always lands
// in the target's own folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file name, shortened so that the temporary name stays within NAME_MAX.
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Capping the name at 200 bytes keeps "." + name + "." + six characters at 208 bytes at most.
    if (name.size() > 200)
        name.resize(200);
    return name;
}

int WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may store fewer bytes than asked, so this loops over the rest. An interrupted call
        // is retried, and a write of zero bytes is reported as EIO so the loop cannot spin
        // forever.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (n == 0)
            return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Syncs the folder so that the rename survives a crash. A failure here does
// not undo the write, which is already complete; it is traced only.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        TraceFailure("open folder", folder, LastError());
        return;
    }
    // EINVAL is ignored because file systems that cannot sync a folder return it.
    if (fsync(fd) != 0 && errno != EINVAL)
        TraceFailure("fsync folder", folder, LastError());
    const int closeError = CloseChecked(fd);
    if (closeError != 0)
        TraceFailure("close folder", folder, closeError);
}

// Writes, syncs and closes the temporary file; fd is closed in every case.
int FillTemporary(int fd, const std::string& text, mode_t mode, const std::string& tempPath) {
    // The steps stop at the first failure, and only that step's error and name are kept. A close
    // error is reported only when every earlier step succeeded.
    int error = 0;
    const char* step = "";
    if (fchmod(fd, mode) != 0) {
        error = LastError();
        step = "fchmod";
    } else if ((error = WriteAll(fd, text)) != 0) {
        step = "write";
    } else if (fsync(fd) != 0) {
        error = LastError();
        step = "fsync";
    }
    const int closeError = CloseChecked(fd);
    if (error == 0 && closeError != 0) {
        error = closeError;
        step = "close";
    }
    if (error != 0)
        TraceFailure(step, tempPath, error);
    return error;
}

}  // namespace

int WriteFileAtomically(const std::string& path, const std::string& text) {
    if (path.empty()) {
        TraceFailure("path", path, EINVAL);
        return EINVAL;
    }
    const std::string& target = path;
    const std::string folder = FolderOf(target);

    // With umask 022 this gives 0644, and with 077 it gives 0600. It is kept only when no regular
    // file exists at path yet.
    mode_t mode = 0644 & ~CurrentUmask();
    struct stat old {};
    // lstat sees a link as a link rather than following it. An existing regular file passes on all
    // 07777 bits, including setuid, setgid and sticky.
    if (lstat(target.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) {
            // A link may lead out of the data folder: never write through it.
            TraceFailure("symbolic link", target, ELOOP);
            return ELOOP;
        }
        if (S_ISREG(old.st_mode))
            mode = old.st_mode & 07777;
    }

    std::string tempPath = folder + "/." + NameOf(target) + ".XXXXXX";
    // mkostemp replaces the six X characters of tempPath in place, so afterwards tempPath names
    // the created file.
    const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = LastError();
        TraceFailure("mkstemp", tempPath, error);
        return error;
    }
    int error = FillTemporary(fd, text, mode, tempPath);
    // The rename runs only after the contents are written, synced and closed, so the target holds
    // either the old file or the complete new one.
    if (error == 0 && (error = RenameFile(tempPath, target)) != 0)
        TraceFailure("rename", target, error);
    if (error != 0) {
        if (unlink(tempPath.c_str()) != 0)
            TraceFailure("unlink", tempPath, LastError());
        return error;
    }
    // Reached only after a successful rename; a failing folder sync is traced but does not fail
    // the write.
    SyncFolder(folder);
    return 0;
}

bool IsPlainFileName(std::string_view name, size_t maxBytes) {
    if (name.empty() || name.size() > maxBytes || name == "." || name == "..")
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass, so UTF-8 names are accepted. Backslashes are rejected as
        // well as slashes.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

bool IsTemporaryFileName(std::string_view name) {
    // "." + at least one character + "." + six of mkstemp's letters and digits
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.')
        return false;
    // ".a.Ab12Cd" is 9 bytes, with '.' at index 2 and six alphanumerics after it, so it matches.
    // The characters between the two dots are not checked.
    for (size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder, int minAgeSeconds) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    const time_t now = time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes fstatat look at a link itself, so only regular files are
        // deleted. With minAgeSeconds 10, a file changed 4 seconds ago is skipped.
        if (!IsTemporaryFileName(name) ||
            fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || now - st.st_mtime < minAgeSeconds)
            continue;
        if (unlinkat(dirfd(dir), name.c_str(), 0) == 0)
            ++removed;
        else
            TraceFailure("unlink stale", folder + "/" + name, LastError());
    }
    closedir(dir);
    return removed;
}

int RenameFile(const std::string& from, const std::string& to) {
    if (rename(from.c_str(), to.c_str()) != 0)
        return LastError();
    // A step is counted only after a successful rename, so a failed rename never triggers the
    // kill.
    CountFileStep();
    return 0;
}

int RemoveFile(const std::string& path) {
    // A file that is already missing counts as removed and is still counted as a step.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return LastError();
    CountFileStep();
    return 0;
}

void CountFileStep() {
    // The variable is read once, on the first call. If it is unset or does not parse, the limit is
    // 0 and the hook is off.
    static const long limit = [] {
        const char* text = std::getenv("R730_TEST_KILL_AFTER_STEPS");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    static std::atomic<long> steps{0};
    // The atomic counter gives each concurrent step its own number, so exactly one step reaches
    // the limit. With N of 3, the third rename or removal raises SIGKILL.
    if (limit >= 1 && ++steps == limit)
        std::raise(SIGKILL);
}
