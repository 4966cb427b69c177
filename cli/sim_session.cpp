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
        const std::string lockPath = statePath + ".lock";
        stateLock_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        int locked = stateLock_ < 0 ? -1 : 0;
        while (stateLock_ >= 0 && (locked = flock(stateLock_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            error = "cannot lock " + lockPath + ": " + std::strerror(errno);
            return false;
        }
        struct stat st {};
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
    const bool saved = statePath_.empty() || world_->SaveState(statePath_, error);
    world_.reset();
    return saved;
}
