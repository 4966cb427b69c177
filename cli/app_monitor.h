// r730ctl monitor while r730cfg runs: the application owns the devices, so
// the events come from it over the session bus (its MonitorLine signal, and
// the interfaces present at the start from its MonitorLines method) instead
// of from a discovery of r730ctl's own.
#pragma once

#include <cstdio>
#include <optional>

class StopSignals;

// Prints the application's monitor lines until a signal comes or, with
// limitMs >= 0, until that time has passed. None when the application does
// not run (or routing is off): then r730ctl watches the devices itself.
std::optional<int> MonitorInApplication(long long limitMs, StopSignals& signals, std::FILE* out,
                                        std::FILE* err);
