// Starts a helper program (a PipeWire daemon, a recorder) for a test so that
// it cannot outlive the test: it gets SIGTERM when the test process dies, and
// its output goes to a log file instead of the test's own output, which the
// test runner reads until every writer has closed it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Returns the child's pid, or -1 when it could not be started.
pid_t StartTiedChild(const std::vector<std::string>& argv, const std::string& logPath);
