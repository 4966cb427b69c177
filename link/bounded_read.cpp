/*
 * Reads a whole regular file into a string with a size cap and maps failures to errno values and
 * message text. ReadWholeFile opens without blocking, checks the node with fstat, and reads up to
 * the stat size. It reports the first error, and a close failure only when nothing earlier failed.
 * ReadFailureText turns these codes into words.
 */
#include "link/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int LastError() {
    // Never 0, so a failing call cannot look like success.
    return errno != 0 ? errno : EIO;
}

int CloseChecked(int fd) {
    // EINTR on close counts as success; the descriptor is not closed again.
    if (close(fd) != 0 && errno != EINTR)
        return LastError();
    return 0;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    // O_NONBLOCK keeps a FIFO from blocking the open; such files are refused below.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return LastError();
    struct stat st {};
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = LastError();
    } else if (!S_ISREG(st.st_mode)) {
        // Directories give EISDIR; FIFOs, devices and sockets give EINVAL.
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (static_cast<unsigned long long>(st.st_size) > kMaxDataFileSize) {
        error = EFBIG;
    } else {
        const auto size = static_cast<size_t>(st.st_size);
        text.resize(size);
        size_t done = 0;
        // read may return fewer bytes than asked for, so it loops until size bytes have arrived.
        while (done < size) {
            const ssize_t n = read(fd, text.data() + done, size - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = LastError();
                break;
            }
            if (n == 0) {
                error = EIO;  // shorter than its length
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    // Closed on every path, after a failure too.
    const int closeError = CloseChecked(fd);
    if (error == 0)
        error = closeError;
    // On any failure the caller gets an empty text.
    if (error != 0)
        text.clear();
    return error;
}

std::string ReadFailureText(int error) {
    if (error == EINVAL)
        return "not a regular file";
    if (error == EFBIG)
        return "larger than " + std::to_string(kMaxDataFileSize / (1024 * 1024)) + " MB";
    return std::strerror(error);
}
