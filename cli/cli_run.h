// zelvora-cli from its arguments to its exit status.
#pragma once

#include <string>
#include <vector>

#include "console_run_window.h"

enum CliExitStatus {
  kExitAllCommented = 0,
  kExitSomeFailed = 1,
  kExitInOutError = 2,
  kExitStopped = 3,
  kExitUsage = 64,
};

// Runs the program on UTF-8 arguments (argv[0] first).
int RunCli(const std::vector<std::string>& arguments, ConsoleIo& io);
