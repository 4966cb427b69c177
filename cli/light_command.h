#pragma once

#include <cstdio>

// r730ctl DEVICE light show|effect INDEX|brightness N|speed N|colour #rrggbb|
//                      colourful on|off|direction left|right [--json]
// r730ctl DEVICE light effects [--json]
// r730ctl DEVICE light led INDEX[,INDEX…] MODE [brightness N] [speed N]
//                      [colour #rrggbb] [colourful on|off] | none | clear [--json]
// r730ctl DEVICE light custom list|new NAME|rename I NAME|delete I|
//                      steps I [show | STEP…] [--json]
// Reads the device as the application does when its link opens, then shows
// its light state or makes one edit through the lighting panel's model: kept
// in the profile (and the library) and, for the light state, written to the
// device. `first` is the index of the word after "light". Returns the process
// exit code: 0 done, 1 no such device or a failed read, save or write, 2 wrong
// use (nothing is touched then).
int RunLightCommand(const char* kind, int argc, char** argv, int first, std::FILE* out,
                    std::FILE* err);
