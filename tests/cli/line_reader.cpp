/*
 * Collects bytes from a file descriptor into a pending buffer and hands them out one
 * newline-terminated line at a time, waiting with poll until a deadline; Take and Rest are loops
 * over Next. OutputPipe opens a pipe, wraps its write end in a stdio stream for code that prints
 * to a FILE*, and reads the other end through a LineReader, so a test can check each line the code
 * flushed.
 */
#include "tests/cli/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>

std::optional<std::string> LineReader::Next(int timeoutMs) {
    using Time = std::chrono::steady_clock;
    // The deadline is fixed once per call, so poll wakeups that bring only part of a line do not
    // extend the total wait.
    const Time::time_point end = Time::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A complete line already in pending_ is returned before any further read, so text after
        // the newline from an earlier read serves later calls.
        if (const size_t newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        // Rounding up turns a remaining 0.3 ms into 1 ms rather than 0, which would give up before
        // the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Time::now()).count();
        if (left <= 0)
            return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check rather than reading.
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        // A read of 0 means the write end was closed; an unfinished line stays in pending_, where
        // Rest can still return it.
        if (n <= 0)
            return std::nullopt;  // closed
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

std::vector<std::string> LineReader::Take(size_t count, int timeoutMs) {
    std::vector<std::string> lines;
    while (lines.size() < count) {
        std::optional<std::string> line = Next(timeoutMs);
        if (!line)
            break;
        lines.push_back(std::move(*line));
    }
    return lines;
}

std::string LineReader::Rest(int timeoutMs) {
    std::string rest;
    while (std::optional<std::string> line = Next(timeoutMs))
        rest += *line + "\n";
    // Text left without a trailing newline is appended after the complete lines, and pending_ is
    // emptied.
    return rest + std::exchange(pending_, {});
}

OutputPipe::OutputPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    readFd_ = fds[0];
    writer_ = fdopen(fds[1], "w");  // fully buffered: only flushed lines get through
    if (!writer_)
        throw std::runtime_error("fdopen failed");
    reader_ = LineReader(readFd_);
}

OutputPipe::~OutputPipe() {
    // Closing the stream closes the pipe's write end; the read descriptor is closed separately
    // because LineReader does not own it.
    std::fclose(writer_);
    close(readFd_);
}

std::string WithoutPath(const std::string& line) {
    // With no space in the line, rfind gives npos and the whole line is returned unchanged.
    return line.substr(0, line.rfind(' '));
}

std::vector<std::string> WithoutPaths(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(WithoutPath(line));
    return out;
}
