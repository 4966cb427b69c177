#pragma once

#include <cstdio>

// r730ctl headset show | eq PRESET | eq-user INDEX | band N GAIN | mic LEVEL|on|off
//                | monitor LEVEL|on|off | voice on|off|1-4   [--json]
// Reads the headset as the application does (profile, block, sound state from
// the audio-control layer: the sound card's mixer, or the simulated chip of a
// simulated headset), applies the sound edit, and shows the sound settings.
// Returns the process exit code: 0 done, 1 no headset or a failed read, save
// or sound setting, 2 wrong use.
int RunHeadsetCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err);
