/*
 * Runs shell command lines for the tests through popen and keeps their output and exit status;
 * RunPython quotes its program and goes the same way.
 */
#include "command.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

CommandResult RunCommand(const std::string& commandLine) {
  CommandResult result;
  FILE* pipe = ::popen(commandLine.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A shell ended by a signal gives 128 plus its number, so SIGKILL, 9, gives 137.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so they are closed, an escaped quote added,
      // and opened again.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandResult RunPython(const std::string& program, const std::string& arguments) {
  return RunCommand("python3 -c " + ShellQuote(program) + " " + arguments);
}

bool RunningAsRoot() { return ::geteuid() == 0; }

std::string AsNobody() { return "setpriv --reuid=65534 --regid=65534 --clear-groups -- "; }
