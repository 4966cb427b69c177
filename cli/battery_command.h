#pragma once

#include <cstdio>
#include <string>

// r730ctl DEVICE battery [--json]
// Reads the status record of a device that reports one: the charge and the
// charging state of a mouse or keyboard (also by cable), the connection, and
// the phone lying on a mouse pad. Returns 0 when read, 1 no such device or no
// answer, 2 wrong use (a headset, which reports none, or an unknown argument).
int RunBatteryCommand(const std::string& kind, int argc, char** argv, int first, std::FILE* out,
                      std::FILE* err);
