/*
 * Writes trace lines to an installed sink, or else to a target taken from R730_TRACE or
 * SetDebugTraceTarget: "-" for stderr, or a file path that is appended to. All state lives in one
 * function-local object guarded by its mutex. The file is opened on the first line written, and a
 * failed open is reported once.
 */
#include "link/debug_trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "link/lock_wait.h"

namespace {

struct TraceState {
    std::mutex mutex;
    DebugTraceSink sink;
    std::string target;  // "-" for stderr, a file path, or empty for off
    std::FILE* file = nullptr;
    // Stops further open attempts and repeated warnings until the target is changed.
    bool fileFailed = false;

    TraceState() {
        // Read once, when State() is first used.
        if (const char* env = std::getenv("R730_TRACE"))
            target = env;
    }
    ~TraceState() {
        // stderr is never closed.
        if (file && file != stderr)
            std::fclose(file);
    }
};

TraceState& State() {
    // Built on first use; a function-local static is initialized once even when threads race.
    static TraceState state;
    return state;
}

std::FILE* TargetFile(TraceState& s) {
    if (s.target.empty())
        return nullptr;
    if (s.target == "-")
        return stderr;
    // Opened lazily, so setting a target costs nothing until a line is traced.
    if (!s.file && !s.fileFailed) {
        s.file = std::fopen(s.target.c_str(), "a");
        if (!s.file) {
            s.fileFailed = true;
            std::fprintf(stderr, "R730_TRACE: cannot open %s for appending\n", s.target.c_str());
        }
    }
    return s.file;
}

}  // namespace

void DebugTrace(std::string_view text) {
    TraceState& s = State();
    MeasuredLock lock(s.mutex);
    // The sink takes precedence over the target and gets the text without a timestamp.
    if (s.sink) {
        s.sink(text);
        return;
    }
    std::FILE* out = TargetFile(s);
    if (!out)
        return;
    // Each line starts with the local time, to the millisecond.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    const size_t length = std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    // tv_nsec 42,000,000 / 1,000,000 = 42, printed "14:03:07.042 ".
    std::fprintf(out, "%.*s.%03ld ", static_cast<int>(length), stamp, now.tv_nsec / 1000000);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    // Flushed after each line, so lines appear in the file as they are traced.
    std::fflush(out);
}

bool DebugTraceEnabled() {
    TraceState& s = State();
    MeasuredLock lock(s.mutex);
    // True with a target set even if its file failed to open.
    return s.sink || !s.target.empty();
}

void SetDebugTraceSink(DebugTraceSink sink) {
    TraceState& s = State();
    MeasuredLock lock(s.mutex);
    s.sink = std::move(sink);
}

void SetDebugTraceTarget(const std::string& target) {
    TraceState& s = State();
    MeasuredLock lock(s.mutex);
    // The old file is closed, so the next line opens the new target.
    if (s.file && s.file != stderr)
        std::fclose(s.file);
    s.file = nullptr;
    // The new target gets a fresh open attempt.
    s.fileFailed = false;
    s.target = target;
}
