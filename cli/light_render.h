// r730ctl DEVICE light render: runs a device kind's lighting preview offline
// (no device, no files; time advances by the passes it runs) and prints every
// LED's red, green, blue and alpha after each effect step.
#pragma once

#include <cstdio>
#include <string>

// argv[first...] are the options after "light render". Returns the exit code.
int RunLightRender(const std::string& kind, int argc, char** argv, int first, FILE* out, FILE* err);
