// Where the running application answers on the session bus: the name it
// owns, its object and its interface (other programs and r730ctl use them).
#pragma once

inline constexpr char kAppBusName[] = "org.r730cfg";
inline constexpr char kAppBusPath[] = "/org/r730cfg";
inline constexpr char kAppBusInterface[] = "org.r730cfg.Control";
// r730ctl commands may read a device through its receiver (5 s a frame) and
// write many frames: the application gets this long to answer.
inline constexpr unsigned kAppBusCommandTimeoutSec = 600;
