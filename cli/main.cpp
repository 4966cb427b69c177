// r730ctl: the command-line side of the configuration utility.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/app_route.h"
#include "cli/command_dispatch.h"
#include "cli/global_options.h"
#include "cli/sim_session.h"
#include "link/debug_trace.h"

int main(int argc, char** argv) {
    GlobalOptions options;
    std::string error;
    if (const int code = ParseGlobalOptions(argc, argv, options, error); code != 0) {
        std::fprintf(stderr, "r730ctl: %s\n", error.c_str());
        return code;
    }
    if (options.help) {
        PrintCtlHelp(stdout);
        return 0;
    }
    if (options.commandIndex >= argc) {
        PrintCtlHelp(stderr);
        return 2;
    }
    if (options.trace)
        SetDebugTraceTarget("-");

    // While the application runs, it carries out the device commands with its
    // own devices: only one process ever talks to them. Simulated devices are
    // this run's own.
    std::string kind;
    std::optional<int> routed;
    SetApplicationRouting(!options.sim.Active());
    if (!options.sim.Active() && RoutedCommand(argc, argv, options.commandIndex, kind))
        routed = RunInApplication(argc, argv, options.commandIndex, stdout, stderr);

    SimSession session;
    if (!routed && options.sim.Active() && !session.Start(options.sim, options.statePath, error)) {
        std::fprintf(stderr, "r730ctl: %s\n", error.c_str());
        return 1;
    }
    int code = routed ? *routed : RunCtlCommand(argc, argv, options.commandIndex, stdout, stderr);
    if (!session.Finish(error)) {
        std::fprintf(stderr, "r730ctl: cannot save the simulated devices' state: %s\n",
                     error.c_str());
        if (code == 0)
            code = 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "r730ctl: cannot write the output\n");
        if (code == 0)
            code = 1;
    }
    return code;
}
