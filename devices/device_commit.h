// The result of an accepted edit of a device's settings: the profile was
// saved (0) or not (an errno value), and what the settings write gave (1 sent;
// 0 unreachable; the device's code). An edit kept in the profile only has
// nothing to send and counts as sent.
#pragma once

struct DeviceCommit {
    int saved = 0;
    int sent = 0;
    bool ok() const { return saved == 0 && sent == 1; }
};
