/*
 * Follows the running application's monitor output over the session bus. MonitorInApplication gets
 * a connection from OpenApplicationBus, subscribes to the application's MonitorLine signal and to
 * the bus daemon's NameOwnerChanged signal, and then calls MonitorLines to print the lines the
 * application already has. After that it loops. Each pass dispatches pending messages: OnLine
 * prints each line, and OnOwnerChanged sets appGone when the application's name loses its owner.
 * The pass then polls the bus descriptor together with the stop-signal descriptor. The loop ends
 * on the time limit, a stop signal, the application's exit or a bus error. Both handlers share one
 * MonitorState through their userdata pointer, and Bus releases the match slots and then the
 * connection when the function returns.
 */
#include "cli/app_monitor.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "cli/app_route.h"
#include "cli/stop_signals.h"
#include "devices/app_bus.h"
#include "link/debug_trace.h"

namespace {

// Reached by both signal handlers through the userdata pointer passed to sd_bus_match_signal;
// appGone is only read in the main loop after processing.
struct MonitorState {
    std::FILE* out = nullptr;
    bool appGone = false;
};

// Reads the signal's single string argument. A message that does not carry one fails the read and
// is dropped silently. Flushing after each line makes it appear at once even when out is a pipe or
// a file.
int OnLine(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* state = static_cast<MonitorState*>(data);
    const char* line = nullptr;
    if (sd_bus_message_read(message, "s", &line) >= 0 && line) {
        std::fprintf(state->out, "%s\n", line);
        std::fflush(state->out);
    }
    return 0;
}

// The application left the bus (it quit or crashed): nothing more will come.
int OnOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    // The match carries no argument filter, so every name change on the bus arrives here; only
    // kAppBusName counts. An empty new owner means the name was released, for example "" after
    // ":1.42".
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) >= 0 && name &&
        std::strcmp(name, kAppBusName) == 0 && newOwner && !*newOwner)
        static_cast<MonitorState*>(data)->appGone = true;
    return 0;
}

// Unreferencing the slots removes the two matches before the connection is flushed and closed. The
// sd-bus unref functions accept null, so a Bus left partly filled by an early return is still
// released correctly.
struct Bus {
    sd_bus* bus = nullptr;
    sd_bus_slot* lines = nullptr;
    sd_bus_slot* owner = nullptr;
    ~Bus() {
        sd_bus_slot_unref(owner);
        sd_bus_slot_unref(lines);
        sd_bus_flush_close_unref(bus);
    }
};

}  // namespace

// Returns none only when OpenApplicationBus gives no connection. It returns 1 on any bus failure
// or when the application ends, and 0 when the time is up or a stop signal arrives.
std::optional<int> MonitorInApplication(long long limitMs, StopSignals& signals, std::FILE* out,
                                        std::FILE* err) {
    Bus b;
    b.bus = OpenApplicationBus();
    if (!b.bus)
        return std::nullopt;
    DebugTrace("r730ctl: monitor follows the running application's devices");
    MonitorState state{out};
    // Listening first, then the interfaces present: no event falls between.
    int r = sd_bus_match_signal(b.bus, &b.lines, kAppBusName, kAppBusPath, kAppBusInterface,
                                "MonitorLine", OnLine, &state);
    // Each setup step runs only while r is still non-negative, so the first failure stays in r and
    // is reported once below.
    if (r >= 0)
        r = sd_bus_match_signal(b.bus, &b.owner, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "NameOwnerChanged", OnOwnerChanged, &state);
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (r >= 0)
        r = sd_bus_call_method(b.bus, kAppBusName, kAppBusPath, kAppBusInterface, "MonitorLines",
                               &error, &reply, "");
    if (r >= 0) {
        char** lines = nullptr;
        // sd_bus_message_read_strv allocates the array and every string, which is why both are
        // released with free below. When the read fails, lines stays null and nothing is printed.
        r = sd_bus_message_read_strv(reply, &lines);
        for (char** l = lines; r >= 0 && l && *l; ++l)
            std::fprintf(out, "%s\n", *l);
        std::fflush(out);
        for (char** l = lines; l && *l; ++l)
            free(*l);
        free(lines);
    }
    sd_bus_message_unref(reply);
    if (r < 0) {
        // The application's own D-Bus error text is preferred when the call got an error reply.
        // Otherwise the negative return code is turned into errno text, for example -ETIMEDOUT
        // gives the timeout message.
        const std::string why =
            sd_bus_error_is_set(&error) && error.message ? error.message : std::strerror(-r);
        sd_bus_error_free(&error);
        std::fprintf(err, "r730ctl: monitor: the running r730cfg did not answer: %s\n",
                     why.c_str());
        return 1;
    }
    sd_bus_error_free(&error);

    using Time = std::chrono::steady_clock;
    // A negative limit means no limit. The max only keeps end well formed in that case, since the
    // limitMs >= 0 check below never reads end for it.
    const Time::time_point end = Time::now() + std::chrono::milliseconds(std::max(limitMs, 0LL));
    for (;;) {
        // Everything already received is printed before anything is waited for.
        while ((r = sd_bus_process(b.bus, nullptr)) > 0) {
        }
        if (r < 0) {
            std::fprintf(err, "r730ctl: monitor: the session bus went away: %s\n",
                         std::strerror(-r));
            return 1;
        }
        // This is checked after processing, so lines the application sent before leaving are still
        // printed.
        if (state.appGone) {
            std::fprintf(err, "r730ctl: monitor: r730cfg has ended\n");
            return 1;
        }
        int wait = -1;
        if (limitMs >= 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(end - Time::now()).count();
            if (left <= 0)
                return 0;
            wait = static_cast<int>(std::min<long long>(left, 1 << 30));
        }
        // Asks which poll events the connection needs now; for example, POLLOUT is included while
        // outgoing data is still queued.
        const int events = sd_bus_get_events(b.bus);
        if (events < 0) {
            std::fprintf(err, "r730ctl: monitor: the session bus went away: %s\n",
                         std::strerror(-events));
            return 1;
        }
        pollfd fds[2] = {{sd_bus_get_fd(b.bus), static_cast<short>(events), 0},
                         {signals.Fd(), POLLIN, 0}};
        const int n = poll(fds, 2, wait);
        // EINTR and a timeout (n == 0) both go round again: the next pass processes the bus and
        // finds the time left at or below zero.
        if (n < 0 && errno != EINTR) {
            std::fprintf(err, "r730ctl: monitor: %s\n", std::strerror(errno));
            return 1;
        }
        // Bus readiness is not handled here; it is dispatched by sd_bus_process at the top of the
        // next pass.
        if (n > 0 && (fds[1].revents & POLLIN))
            return 0;  // Ctrl+C or SIGTERM: the run ends normally
    }
}
