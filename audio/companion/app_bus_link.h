// The companion's side of the session bus: it sends frames and colour blocks
// to the application (org.r730cfg /org/r730cfg org.r730cfg.Control,
// SetAudioLevels(ai) and SetAudioColour(ai)), offers org.r730cfg.Audio
// /org/r730cfg/Audio with Command(ii) and SetStyleColour(ai) for the
// application's commands, and notices when the application leaves the bus.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "audio/companion/companion_protocol.h"

class AppBusLink {
  public:
    struct Handlers {
        std::function<void(int code, int value)> command;
        std::function<void(std::span<const int32_t> values)> styleColour;
        // The application's name lost its owner.
        std::function<void()> applicationGone;
    };
    explicit AppBusLink(Handlers handlers) : handlers_(std::move(handlers)) {}
    ~AppBusLink();
    AppBusLink(const AppBusLink&) = delete;
    AppBusLink& operator=(const AppBusLink&) = delete;

    // Connects to the session bus, takes the companion's name and offers its
    // object. A negative errno with `Error()` set on failure.
    int Open();
    const std::string& Error() const { return error_; }
    // Whether the application's name has an owner now.
    bool ApplicationPresent();
    // Queue one call without waiting for the answer; negative errno on failure.
    int SendLevels(std::span<const int32_t> frame);
    int SendColour(std::span<const int32_t> block);
    // For the owner's event loop: the descriptor, the poll events wanted and
    // the next timeout (absolute CLOCK_MONOTONIC µs, UINT64_MAX for none);
    // Process() handles all that is ready.
    int Fd() const;
    int Events() const;
    uint64_t Timeout() const;
    int Process();

    // sd-bus callbacks (`self` is the link).
    static int OnCommand(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnStyleColour(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnOwnerChanged(sd_bus_message* m, void* self, sd_bus_error* error);

  private:
    int Send(const char* member, std::span<const int32_t> values);

    Handlers handlers_;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* objectSlot_ = nullptr;
    sd_bus_slot* matchSlot_ = nullptr;
    std::string error_;
};
