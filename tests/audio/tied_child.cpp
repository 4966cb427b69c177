/*
 * Runs a program in a forked child whose stdout and stderr append to a log file and whose stdin
 * reads /dev/null. The child gets SIGTERM when the parent dies.
 */
#include "tied_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

extern char** environ;

pid_t StartTiedChild(const std::vector<std::string>& argv, const std::string& logPath) {
    if (argv.empty())
        return -1;
    // The argument array is built before fork, so the child only needs async-signal-safe calls.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Taken before fork: if the parent died before prctl took effect, getppid differs and the
    // child exits.
    const pid_t parent = getpid();
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(127);
        if (dup2(log, STDOUT_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0)
            _exit(127);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        // The path is args[0] as given, with no PATH search.
        execve(args[0], args.data(), environ);
        _exit(127);
    }
    // When fork fails, -1 is returned after the log is closed.
    close(log);
    return pid;
}
