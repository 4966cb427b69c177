// A private session bus for one test: a `dbus-daemon --session` of its own,
// its address in DBUS_SESSION_BUS_ADDRESS while it runs (the variable as it
// was comes back after). Not started when dbus-daemon is not installed.
#pragma once

#include <string>

class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Running() const { return pid_ > 0 && !address_.empty(); }
    const std::string& Address() const { return address_; }
    // Why it is not running (for the skip message).
    const std::string& Why() const { return why_; }

  private:
    int pid_ = -1;
    std::string address_;
    std::string why_;
    bool hadAddress_ = false;
    std::string oldAddress_;
};
