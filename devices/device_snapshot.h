// What a device's page and r730ctl show of a device: a copy taken on the
// device's own thread, so that nobody reads the device model while an edit
// changes it. Each kind derives its own snapshot; the kind table says how a
// device's snapshot is taken.
#pragma once

#include "devices/device_kind.h"

struct DeviceSnapshot {
    explicit DeviceSnapshot(DeviceKind k) : kind(k) {}
    virtual ~DeviceSnapshot() = default;
    DeviceKind kind;
    bool valid = false;            // false until the device was read once
    bool throughReceiver = false;  // the command link uses the receiver
};

// The snapshot of a kind whose settings are not shown yet: the common part only.
std::shared_ptr<const DeviceSnapshot> TakeBasicSnapshot(CZentrelUSBDevice& device);
