// A mouse object set up as the device manager sets up the real one, with
// short link timeouts for the simulated devices.
#pragma once

#include "devices/device_kind.h"
#include "devices/zentrel_mouse_device.h"

inline void SetUpTestMouse(CZentrelMouseDevice& mouse) {
    SetUpDevice(mouse, RowOf(DeviceKind::Mouse));
    mouse.LoadLibraries();
    LinkTimeouts t;
    t.wiredMs = t.receiverMs = 300;
    t.pauseBeforeReadMs = 1;
    mouse.CommandLink().SetTimeouts(t);
}
