// `r730ctl mouse gun …`: the firing patterns of the mouse's four guns, kept in
// the files "ShootData_0.Shoot" … "ShootData_3.Shoot" of the mouse's data
// folder (a file that cannot be read is replaced by its shipped default
// first, as the application does when it shows the mouse):
//   gun G show [--json]                        the 30 shots of gun G (0-3)
//   gun G set SHOT X left|right Y up|down DELAY  one shot (0-29) of gun G
//   gun G import FILE | export FILE | reset     the pattern file of gun G
//   gun send [--json]                           the four patterns to the mouse
#pragma once

#include <cstdio>

// argv[first] is the word after "gun". Exit codes: 0 done; 1 refused or
// failed (the reason on err), no mouse for `send`; 2 wrong words or values out
// of range (nothing changed).
int RunGunCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err);
