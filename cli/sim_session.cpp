/*
 * Builds the simulated devices for one run, restores their memory from a state file, plugs them
 * in, and on Finish unplugs them and saves their state. Start takes an exclusive flock on the
 * state file's folder before the load. The lock holds until the destructor closes its descriptor,
 * so it also covers the save in Finish. world_ is set only when Start succeeds, so Finish after a
 * failed Start returns true at once.
 */
#include "cli/sim_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

SimSession::~SimSession() {
    if (stateLock_ >= 0)
        close(stateLock_);
}

bool SimSession::Start(const SimSelection& selection, const std::string& statePath,
                       std::string& error) {
    std::vector<SimDeviceSpec> specs;
    if (!ResolveSimSpecs(selection, specs, error))
        return false;
    auto world = std::make_unique<SimWorld>(std::move(specs));
    if (!statePath.empty()) {
        struct stat kind {};
        // An existing path that is not a regular file is refused; a path that does not exist
        // passes, as a run may start with no saved state.
        if (stat(statePath.c_str(), &kind) == 0 && !S_ISREG(kind.st_mode)) {
            error = "cannot open " + statePath + ": not a regular file";
            return false;
        }
        // The state file is replaced by a rename at every save, so its
        // folder is what the runs lock. A folder that is not there holds no
        // state to lose (the save reports it).
        const size_t slash = statePath.rfind('/');
        // "state.json" locks ".", "/state.json" locks "/", and "a/b/state.json" locks "a/b".
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : statePath.substr(0, slash);
        // When the folder cannot be opened, stateLock_ stays negative and the run goes on
        // unlocked.
        stateLock_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int locked = 0;
        // Blocks until no other run holds the folder, retrying only when a signal interrupts the
        // wait.
        while (stateLock_ >= 0 && (locked = flock(stateLock_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (stateLock_ >= 0 && locked != 0) {
            error = "cannot lock the folder " + folder + ": " + std::strerror(errno);
            return false;
        }
        struct stat st {};
        // Only ENOENT means there is no state yet; any other stat error stops the start.
        if (stat(statePath.c_str(), &st) == 0) {
            if (!world->LoadState(statePath, error))
                return false;
        } else if (errno != ENOENT) {
            error = "cannot look at " + statePath + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!world->PlugAll()) {
        error = "cannot plug the simulated devices";
        return false;
    }
    world_ = std::move(world);
    statePath_ = statePath;
    return true;
}

bool SimSession::Finish(std::string& error) {
    if (!world_)
        return true;
    world_->UnplugAll();
    // The devices are unplugged before the save; with no state path the run counts as saved.
    const bool saved = statePath_.empty() || world_->SaveState(statePath_, error);
    world_.reset();
    return saved;
}
