// The commands of r730ctl by their first words: run in r730ctl itself, or by
// the running application for r730ctl (with the application's own devices).
#pragma once

#include <cstdio>
#include <string>

void PrintCtlHelp(std::FILE* out);

// Runs the command at argv[index]; its exit code.
int RunCtlCommand(int argc, char** argv, int index, std::FILE* out, std::FILE* err);

// Whether the command at argv[index] works on devices, so that a running
// application should carry it out: then `kind` is the kind of device it works
// on ("mouse", ...), empty when it names none (list, interfaces, raw without
// a kind). Help, monitor, light render and unknown commands are not routed.
bool RoutedCommand(int argc, char** argv, int index, std::string& kind);
