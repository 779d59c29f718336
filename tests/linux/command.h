// Running outside programs (ZIP readers and writers, zelvora-cli) from tests.
#pragma once

#include <string>

struct CommandResult {
  int exitStatus = -1;
  std::string output;  // standard output
};

// Runs a shell command line; the test builds it from quoted parts only.
CommandResult RunCommand(const std::string& commandLine);

// A word quoted for the shell.
std::string ShellQuote(const std::string& word);

// Runs a short Python 3 program with the given arguments.
CommandResult RunPython(const std::string& program, const std::string& arguments = "");

// Whether the tests run as root and so can act as another user.
bool RunningAsRoot();
// Prefix that runs a command as the unprivileged user nobody (uid and gid 65534).
std::string AsNobody();
