/*
 * Hands r730ctl commands to the running application over the user's session bus. The file-scope
 * switch g_routing, set by SetApplicationRouting, gates both entry points. Each entry point opens
 * the session bus and asks the bus daemon through NameHasOwner whether kAppBusName is owned.
 * OpenApplicationBus gives that connection to its caller. RunInApplication sends the command words
 * as a string array to the application's RunCommand method, then writes back the returned output
 * and error text and returns the exit code. BusCall ties the connection, messages and error of one
 * call to a scope.
 */
#include "cli/app_route.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/app_bus.h"
#include "link/debug_trace.h"

namespace {

// Frees what sd-bus handed out when the call ends.
struct BusCall {
    // Releases everything in reverse order of use. Each free and unref call accepts an unset or
    // null member, so any early return is covered.
    sd_bus* bus = nullptr;
    sd_bus_message* request = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~BusCall() {
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_message_unref(request);
        sd_bus_flush_close_unref(bus);
    }
};

// Any failure, whether of the NameHasOwner call or of reading its boolean reply, counts as not
// running. The caller then falls back to doing the work itself.
bool ApplicationRuns(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                                     kAppBusName);
    int owned = 0;
    if (r >= 0 && sd_bus_message_read(reply, "b", &owned) < 0)
        owned = 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return r >= 0 && owned != 0;
}

}  // namespace

namespace {
bool g_routing = true;  // set once by main before any command runs
}  // namespace

void SetApplicationRouting(bool on) {
    g_routing = on;
}

// A connection is returned only when routing is on and the name is owned. Otherwise it is closed
// here, so the caller never owns anything on the null path.
sd_bus* OpenApplicationBus() {
    if (!g_routing)
        return nullptr;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return nullptr;  // no session bus: nobody to ask
    if (!ApplicationRuns(bus)) {
        sd_bus_flush_close_unref(bus);
        return nullptr;
    }
    return bus;
}

std::optional<int> RunInApplication(int argc, char** argv, int index, std::FILE* out,
                                    std::FILE* err) {
    if (!g_routing)
        return std::nullopt;
    BusCall call;
    if (sd_bus_open_user(&call.bus) < 0) {
        // Reset so that the destructor is handed only null after a failed open.
        call.bus = nullptr;
        return std::nullopt;  // no session bus: nobody to ask
    }
    if (!ApplicationRuns(call.bus))
        return std::nullopt;
    DebugTrace("r730ctl: the running application carries out the command");

    // Copies the words from index onward and null-terminates them as sd_bus_message_append_strv
    // expects. For example, argc 4 and index 1 give argv[1], argv[2], argv[3] and null.
    std::vector<char*> words(argv + index, argv + argc);
    words.push_back(nullptr);
    int r = sd_bus_message_new_method_call(call.bus, &call.request, kAppBusName, kAppBusPath,
                                           kAppBusInterface, "RunCommand");
    if (r >= 0)
        r = sd_bus_message_append_strv(call.request, words.data());
    if (r >= 0)
        r = sd_bus_call(call.bus, call.request, uint64_t{kAppBusCommandTimeoutSec} * 1000000u,
                        &call.error, &call.reply);
    int code = 1;
    const char* printed = nullptr;
    const char* said = nullptr;
    if (r >= 0)
        r = sd_bus_message_read(call.reply, "iss", &code, &printed, &said);
    if (r < 0) {
        // The application may have done part of the work: it is not done again here.
        const std::string why = sd_bus_error_is_set(&call.error) && call.error.message
                                    ? call.error.message
                                    : std::strerror(-r);
        std::fprintf(err, "r730ctl: the running r730cfg did not carry out the command: %s\n",
                     why.c_str());
        return 1;
    }
    // Both texts are written as they are, with no newline added.
    std::fputs(printed, out);
    std::fputs(said, err);
    return code;
}
