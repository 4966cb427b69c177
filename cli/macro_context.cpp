/*
 * Shared helpers for every macro subcommand. Each one writes only to the context's err stream,
 * never to out. Usage and Refused print one fixed-format line and return the exit code the caller
 * passes on. LoadMacroLibrary loads the library and then reports what the load rebuilt or
 * repaired. ParseMacroIndex turns the INDEX word into a position that is checked against the
 * loaded library, so callers must load the library before calling it.
 */
#include "cli/macro_context.h"

#include <cerrno>
#include <cstdlib>

int MacroContext::Usage(const char* usage) const {
    std::fprintf(err, "r730ctl: usage: %s macro %s\n", kind.c_str(), usage);
    return kMacroExitUsage;
}

int MacroContext::Refused(const std::string& why) const {
    std::fprintf(err, "r730ctl: %s: %s\n", Name().c_str(), why.c_str());
    return kMacroExitRefused;
}

void LoadMacroLibrary(const MacroContext& c, CMacroLibrary& library) {
    // Load runs before RebuildNote and RepairedIds are read, so both describe this load. An empty
    // note prints nothing, and the repair line says "in memory only" when writing the repaired
    // index failed.
    library.Load();
    if (!library.RebuildNote().empty())
        std::fprintf(c.err, "r730ctl: %s: %s\n", c.Name().c_str(), library.RebuildNote().c_str());
    if (library.RepairedIds() > 0)
        std::fprintf(
            c.err,
            "r730ctl: %s: %zu macro id(s) in %s were no plain file name and were "
            "replaced%s\n",
            c.Name().c_str(), library.RepairedIds(), library.IndexPath().c_str(),
            library.RepairWriteFailed() ? " (in memory only: the file could not be written)" : "");
}

bool ParseMacroIndex(const MacroContext& c, const CMacroLibrary& library, const std::string& word,
                     int& index) {
    char* end = nullptr;
    // strtol sets errno only on overflow, so errno is cleared first; otherwise a stale value left
    // by an earlier call could reject a valid number.
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);
    // Signs are refused by hand because strtol accepts them. For example, "-0" and "+2" both fail,
    // and so does "3x", because end stops at the 'x'.
    const bool number =
        !word.empty() && *end == '\0' && errno == 0 && word[0] != '-' && word[0] != '+';
    // With Count() at 5, "4" is accepted and "5" is refused with the message "0 to 4". An empty
    // library refuses every word, and index is left untouched whenever the function returns false.
    if (number && static_cast<size_t>(value) < library.Count()) {
        index = static_cast<int>(value);
        return true;
    }
    if (library.Count() == 0)
        std::fprintf(c.err, "r730ctl: %s: the macro library is empty\n", c.Name().c_str());
    else
        std::fprintf(c.err,
                     "r730ctl: %s: INDEX must be a macro of the library, 0 to %zu, not '%s'\n",
                     c.Name().c_str(), library.Count() - 1, word.c_str());
    return false;
}
