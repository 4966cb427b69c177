/*
 * Runs the monitor subcommand: it turns an optional --for limit into milliseconds, sets up the
 * SIGINT/SIGTERM watch, and then either lets the running application serve the whole run or starts
 * its own DeviceMonitor and waits. The wait loop wakes at least every kThreadCheckMs. Each time,
 * it checks whether the limit has passed, a signal came, or the monitor ended by itself. Exit
 * codes are 2 for wrong arguments and 1 for a failed signal watch or a monitor that stopped on its
 * own. Otherwise the code is the routed one or 0.
 */
#include "cli/monitor_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "cli/app_monitor.h"
#include "cli/device_monitor.h"
#include "cli/stop_signals.h"

namespace {

// Upper bound for --for: 366 days, which is 31,622,400 seconds. The millisecond count stays far
// inside long long.
constexpr double kLongestRunSeconds = 366.0 * 24 * 3600;
// How often the wait looks whether the discovery thread has ended by itself.
constexpr int kThreadCheckMs = 1000;

// Accepts only text that strtod reads to its end, giving a finite number above 0 and not above the
// cap. "1.5" gives 1500 ms. "0.0004" passes but rounds to 0 ms, so the loop ends at its first
// check.
bool ParseSeconds(const char* text, long long& ms) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kLongestRunSeconds)
        return false;
    ms = std::llround(seconds * 1000);
    return true;
}

// -1 for "until a signal"; false with a message on wrong use.
bool ParseArguments(int argc, char** argv, int first, long long& ms, std::string& error) {
    // -1 stands for no limit. When --for is given more than once, each one overwrites ms, so the
    // last one wins.
    ms = -1;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = nullptr;
        if (arg == "--for") {
            if (i + 1 >= argc) {
                error = "monitor: --for needs a number of seconds";
                return false;
            }
            value = argv[++i];
        } else if (arg.rfind("--for=", 0) == 0) {
            // Skips the six characters of "--for=": "--for=2" leaves "2". "--for=" leaves empty
            // text, which ParseSeconds refuses because strtod consumes nothing.
            value = argv[i] + 6;
        } else {
            error = "monitor: unknown argument '" + arg + "'";
            return false;
        }
        if (!ParseSeconds(value, ms)) {
            error = "monitor: --for takes a number of seconds above 0, not '" + std::string(value) +
                    "'";
            return false;
        }
    }
    return true;
}

}  // namespace

int RunMonitorCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    long long limitMs = -1;
    std::string error;
    if (!ParseArguments(argc, argv, first, limitMs, error)) {
        std::fprintf(err, "r730ctl: %s\n", error.c_str());
        return 2;
    }
    StopSignals signals;  // before the thread starts, so no signal can end the process
    if (!signals.Ok()) {
        std::fprintf(err, "r730ctl: monitor: cannot watch for SIGINT and SIGTERM\n");
        return 1;
    }
    // While r730cfg runs it owns the devices: their events come from it.
    if (const std::optional<int> routed = MonitorInApplication(limitMs, signals, out, err))
        return *routed;
    using Time = std::chrono::steady_clock;
    // With no limit, max(-1, 0) makes end equal to now. That value is harmless because end is only
    // read when limitMs is 0 or more.
    const Time::time_point end = Time::now() + std::chrono::milliseconds(std::max(limitMs, 0LL));
    DeviceMonitor monitor(out);
    monitor.Start();
    int code = 0;
    for (;;) {
        // Each wait is at most kThreadCheckMs. With a limit it is also capped by the time left,
        // rounded up so that a fraction of a millisecond does not become a zero wait. With 2500 ms
        // left the waits are 1000, 1000 and then 500.
        long long wait = kThreadCheckMs;
        if (limitMs >= 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(end - Time::now()).count();
            if (left <= 0)
                break;
            wait = std::min<long long>(wait, left);
        }
        // Wait reports true once SIGINT or SIGTERM has arrived; that ends the run with code 0.
        if (signals.Wait(static_cast<int>(wait)))
            break;
        // The monitor ended without being told to, which this command reports as udev being
        // unavailable.
        if (!monitor.Running()) {
            std::fprintf(err, "r730ctl: monitor: cannot list HID interfaces (udev unavailable)\n");
            code = 1;
            break;
        }
    }
    // Reached from every break in the loop, so the monitor is stopped on each way out.
    monitor.Stop();
    return code;
}
