// A keyboard object set up as the device manager sets up the real one, with
// short link timeouts for the simulated devices.
#pragma once

#include "devices/device_kind.h"
#include "devices/zentrel_keyboard_device.h"

inline void SetUpTestKeyboard(CZentrelKeyboardDevice& keyboard) {
    SetUpDevice(keyboard, RowOf(DeviceKind::Keyboard));
    keyboard.LoadLibraries();
    LinkTimeouts t;
    t.wiredMs = t.receiverMs = 300;
    t.pauseBeforeReadMs = 1;
    keyboard.CommandLink().SetTimeouts(t);
}
