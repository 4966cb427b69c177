/*
 * Reads the leading options of an r730ctl command line up to the first word that does not start
 * with a dash, and records where the command words begin. Simulation options are offered to
 * TakeSimOption first. A return of 2 means wrong use, with the reason in `error`.
 */
#include "cli/global_options.h"

int ParseGlobalOptions(int argc, char** argv, GlobalOptions& options, std::string& error) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // An empty word or one without a dash ends the options; for "r730ctl --trace mouse gun 0
        // show" the loop stops at i = 2, which becomes commandIndex.
        if (arg.empty() || arg[0] != '-')
            break;
        // A negative count means a malformed simulation option with `error` already set; a
        // positive one means the word was a simulation option.
        const int taken = TakeSimOption(argc, argv, i, options.sim, error);
        if (taken < 0)
            return 2;
        if (taken > 0)
            continue;
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--sim-state" || arg.rfind("--sim-state=", 0) == 0) {
            if (arg == "--sim-state") {
                if (i + 1 >= argc) {
                    error = "--sim-state needs a file name";
                    return 2;
                }
                options.statePath = argv[++i];
            } else {
                // 12 is the length of "--sim-state=", so "--sim-state=a.json" leaves "a.json";
                // "--sim-state=" leaves an empty name, which is refused below.
                options.statePath = arg.substr(12);
            }
            if (options.statePath.empty()) {
                error = "--sim-state needs a file name";
                return 2;
            }
        } else {
            error = "unknown option '" + arg + "' (see r730ctl --help)";
            return 2;
        }
    }
    // Checked after the loop, so --sim-state may come before or after the simulation options.
    if (!options.statePath.empty() && !options.sim.Active()) {
        error = "--sim-state needs --simulate or --sim-config";
        return 2;
    }
    options.commandIndex = i;
    return 0;
}
