// The terminal side of zelvora-cli on Linux.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <iostream>

#include "console.h"

namespace console {
namespace {

// Lock-free, so the handler may touch it.
std::atomic<int> pendingStops{0};

void CountStop(int) { pendingStops.fetch_add(1); }

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::ostream& ReportStream() { return std::cout; }
std::ostream& ErrorStream() { return std::cerr; }
bool ErrorStreamIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int ErrorStreamColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = CountStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A closed terminal: the run stops as it would for Ctrl+C.
  sigaction(SIGHUP, &action, nullptr);
  // A closed Report pipe must not end the program in the middle of an archive.
  signal(SIGPIPE, SIG_IGN);
}

int TakeStopRequests() { return pendingStops.exchange(0); }

}  // namespace console
