// r730ctl's side of the running application's D-Bus interface: a command is
// handed to the application, which carries it out with its own devices and
// answers with the output and the exit code.
//
// The client is sd-bus (libsystemd): r730ctl links no Qt, and sd-bus gives a
// blocking call with a timeout and typed messages in a few lines, where
// libdbus-1 would need its own marshalling and main-loop plumbing.
#pragma once

#include <cstdio>
#include <optional>

// Runs the command at argv[index] in the application when it owns its name on
// the session bus: what the application printed goes to out and err, and its
// exit code is returned. None when there is no session bus or the
// application does not run (then r730ctl runs the command itself).
std::optional<int> RunInApplication(int argc, char** argv, int index, std::FILE* out,
                                    std::FILE* err);
// Off for a run with simulated devices of its own: then nothing is routed.
void SetApplicationRouting(bool on);

typedef struct sd_bus sd_bus;
// The session bus when routing is on and the application owns its name on it
// (the caller closes it with sd_bus_flush_close_unref); null otherwise.
sd_bus* OpenApplicationBus();
