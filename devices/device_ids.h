// The numbers the device objects and the main window share: the timers of a
// device's entry in the device list, the messages a device posts to the main
// window, and the event codes the devices report on their companion
// interfaces.
#pragma once

#include <cstdint>

// Timers of a device-list entry.
inline constexpr int kTimerRead = 1001;  // read the device after its link opened
inline constexpr int kTimerSync = 1002;  // read the active profile after the device changed it
inline constexpr int kTimerPowerStatus = 1005;     // read the battery status
inline constexpr int kTimerWirelessStatus = 1007;  // is the device behind the receiver still there

// Messages to the main window.
inline constexpr int kMessageDeviceState = 3333;    // wParam 1: taken over, 0: device error
inline constexpr int kMessageFirmwareCheck = 3332;  // lParam: the mouse's firmware version

// Event codes of the companion interfaces.
inline constexpr uint16_t kCodeAddDevice = 1025;
inline constexpr uint16_t kCodeReactive = 1027;
