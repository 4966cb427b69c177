/*
 * Starts a dbus-daemon child whose stdout is a pipe, reads the address it prints, and puts it in
 * DBUS_SESSION_BUS_ADDRESS after saving the old value. Any failed step returns early with a reason
 * in why_ and leaves address_ empty, so Running() is false. The destructor restores the variable
 * only if it was set, and it stops and reaps any child that was spawned, even one that printed no
 * address.
 */
#include "tests/private_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

PrivateBus::PrivateBus() {
    if (access("/usr/bin/dbus-daemon", X_OK) != 0) {
        why_ = "dbus-daemon is not installed";
        return;
    }
    int fds[2];
    // With O_CLOEXEC the read end is not inherited by the daemon. The dup2 action gives the child
    // a plain fd 1 for the write end.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    // Started with posix_spawn, not fork: ThreadSanitizer ends a process
    // that starts a thread after it forked while other threads ran.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // Its notes (it may not raise its file limit as root) are not the test's.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // --nofork keeps pid_ pointing at the daemon itself, so kill and waitpid reach it.
    // --print-address=1 writes to the pipe.
    char* argv[] = {const_cast<char*>("dbus-daemon"),       const_cast<char*>("--session"),
                    const_cast<char*>("--nofork"),          const_cast<char*>("--nopidfile"),
                    const_cast<char*>("--print-address=1"), nullptr};
    const int spawned =
        posix_spawn(&pid_, "/usr/bin/dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so read returns 0 once the daemon closes or exits, ending
    // the loop.
    close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        why_ = std::string("posix_spawn: ") + std::strerror(spawned);
        close(fds[0]);
        return;
    }
    // The address is its first line.
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    // Each poll waits up to 5000 ms. A timeout, poll error, EOF or read error ends the loop with
    // whatever text has arrived.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
        char buffer[256];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    const size_t end = line.find('\n');
    // end == 0 means the first line was empty.
    if (end == std::string::npos || end == 0) {
        why_ = "dbus-daemon gave no address";
        return;
    }
    address_ = line.substr(0, end);
    if (const char* old = getenv("DBUS_SESSION_BUS_ADDRESS")) {
        hadAddress_ = true;
        oldAddress_ = old;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateBus::~PrivateBus() {
    // address_ is non-empty only when the constructor got as far as setenv, so a failed start
    // leaves the variable untouched.
    if (!address_.empty()) {
        if (hadAddress_)
            setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress_.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Retrying on EINTR makes sure the child is reaped.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}
