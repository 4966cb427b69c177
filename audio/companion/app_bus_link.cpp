/*
 * Wraps a session-bus connection. Open connects, exports the companion object with this link as
 * callback data, claims the companion's name and subscribes to NameOwnerChanged. Incoming calls
 * and signals reach Handlers through the static callbacks, which sd-bus runs only inside Process.
 * Send builds calls to the application that expect no reply. The owner's loop waits on Fd, Events
 * and Timeout and then calls Process.
 */
#include "audio/companion/app_bus_link.h"

#include <poll.h>

#include <cstring>
#include <vector>

namespace {

// The application's address, used for outgoing calls and for the presence check.
constexpr const char* kAppName = "org.r730cfg";
constexpr const char* kAppPath = "/org/r730cfg";
constexpr const char* kAppInterface = "org.r730cfg.Control";

// Both methods are open to any peer on the bus and return nothing.
const sd_bus_vtable kCompanionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Command", "ii", "", &AppBusLink::OnCommand, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetStyleColour", "ai", "", &AppBusLink::OnStyleColour,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// sd-bus returns negative errno values, so the sign is flipped for strerror.
std::string Describe(const char* what, int r) {
    return std::string(what) + ": " + std::strerror(-r);
}

}  // namespace

AppBusLink::~AppBusLink() {
    // Slots are released before the bus is flushed and closed.
    sd_bus_slot_unref(matchSlot_);
    sd_bus_slot_unref(objectSlot_);
    sd_bus_flush_close_unref(bus_);
}

// On failure, what was already set up stays in place until the destructor releases it.
int AppBusLink::Open() {
    int r = sd_bus_open_user(&bus_);
    if (r < 0) {
        error_ = Describe("no session bus", r);
        return r;
    }
    r = sd_bus_add_object_vtable(bus_, &objectSlot_, kCompanionBusPath, kCompanionBusInterface,
                                 kCompanionVtable, this);
    if (r < 0) {
        error_ = Describe("cannot offer the companion's object", r);
        return r;
    }
    // Flags 0 neither queue for the name nor replace its owner, so the call fails while another
    // companion holds it.
    r = sd_bus_request_name(bus_, kCompanionBusName, 0);
    if (r < 0) {
        error_ = Describe("cannot take the name org.r730cfg.Audio (another companion runs?)", r);
        return r;
    }
    // Matches every NameOwnerChanged signal; OnOwnerChanged filters for the application's name.
    r = sd_bus_match_signal(bus_, &matchSlot_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameOwnerChanged", &AppBusLink::OnOwnerChanged,
                            this);
    if (r < 0) {
        error_ = Describe("cannot watch the application's name", r);
        return r;
    }
    return 0;
}

// A blocking call to the bus daemon; any failure counts as absent.
bool AppBusLink::ApplicationPresent() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int owned = 0;
    const int r =
        sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s", kAppName);
    // The reply is read only after a successful call.
    if (r >= 0 && sd_bus_message_read(reply, "b", &owned) < 0)
        owned = 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return owned != 0;
}

int AppBusLink::Send(const char* member, std::span<const int32_t> values) {
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &call, kAppName, kAppPath, kAppInterface, member);
    if (r >= 0)
        r = sd_bus_message_append_array(call, 'i', values.data(), values.size_bytes());
    if (r >= 0)
        r = sd_bus_message_set_expect_reply(call, 0);
    if (r >= 0)
        r = sd_bus_send(bus_, call, nullptr);
    // Releases this reference on every path, failure included.
    sd_bus_message_unref(call);
    return r;
}

int AppBusLink::SendLevels(std::span<const int32_t> frame) {
    return Send("SetAudioLevels", frame);
}

int AppBusLink::SendColour(std::span<const int32_t> block) {
    return Send("SetAudioColour", block);
}

int AppBusLink::Fd() const {
    return sd_bus_get_fd(bus_);
}

int AppBusLink::Events() const {
    const int events = sd_bus_get_events(bus_);
    // Falls back to POLLIN when the query fails.
    return events < 0 ? POLLIN : events;
}

uint64_t AppBusLink::Timeout() const {
    uint64_t usec = UINT64_MAX;
    if (sd_bus_get_timeout(bus_, &usec) < 0)
        return UINT64_MAX;
    return usec;
}

int AppBusLink::Process() {
    int r;
    do {
        // A positive result means work was done and more may be pending; the loop ends at 0 (idle)
        // or a negative error, which is returned.
        r = sd_bus_process(bus_, nullptr);
    } while (r > 0);
    return r;
}

int AppBusLink::OnCommand(sd_bus_message* m, void* self, sd_bus_error*) {
    int32_t code = 0;
    int32_t value = 0;
    const int r = sd_bus_message_read(m, "ii", &code, &value);
    // A negative return makes sd-bus answer the call with an error, and the handler is not run.
    if (r < 0)
        return r;
    auto* link = static_cast<AppBusLink*>(self);
    if (link->handlers_.command)
        link->handlers_.command(code, value);
    return sd_bus_reply_method_return(m, "");
}

int AppBusLink::OnStyleColour(sd_bus_message* m, void* self, sd_bus_error*) {
    const void* data = nullptr;
    size_t size = 0;
    // The data points into the message and its size is in bytes, so the span is valid only during
    // the handler call.
    const int r = sd_bus_message_read_array(m, 'i', &data, &size);
    if (r < 0)
        return r;
    auto* link = static_cast<AppBusLink*>(self);
    if (link->handlers_.styleColour)
        link->handlers_.styleColour({static_cast<const int32_t*>(data), size / sizeof(int32_t)});
    return sd_bus_reply_method_return(m, "");
}

int AppBusLink::OnOwnerChanged(sd_bus_message* m, void* self, sd_bus_error*) {
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    // A malformed signal is ignored.
    if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0)
        return 0;
    auto* link = static_cast<AppBusLink*>(self);
    // An empty new owner means the name was released; the application's arrival is not reported.
    if (std::strcmp(name, kAppName) == 0 && newOwner[0] == '\0' && link->handlers_.applicationGone)
        link->handlers_.applicationGone();
    return 0;
}
