#pragma once

#include <cstdio>

// r730ctl mousepad show|defaults [--json]
// Reads the mouse pad as the application does when its link opens (its
// information block and profile) and its block, then shows its lighting or
// restores the default profile and writes it to the pad. Returns the process
// exit code: 0 done, 1 no pad or a failed read, save or write, 2 wrong use.
int RunMousePadCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err);
