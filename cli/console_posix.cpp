// The terminal side of zelvora-cli on Linux.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <iostream>

#include "console.h"

namespace {

// Lock-free, so the handler may touch them.
std::atomic<int> pendingStops{0};
std::atomic<bool> waitingForInput{false};
std::atomic<bool> ending{false};
// Set before waitingForInput, read by the handler only while it is set.
std::string stopReport;
int stopStatus = 0;

// Only async-signal-safe calls: write and _exit.
void EndNow() {
  if (ending.exchange(true)) return;
  std::size_t done = 0;
  while (done < stopReport.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, stopReport.data() + done, stopReport.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::_exit(stopStatus);
}

void CountStop(int) {
  pendingStops.fetch_add(1);
  if (waitingForInput.load()) EndNow();
}

}  // namespace

namespace console {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::ostream& ReportStream() { return std::cout; }
std::ostream& ErrorStream() { return std::cerr; }
bool ErrorStreamIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
bool ReportStreamIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
std::FILE* StandardInput() { return stdin; }

int ErrorStreamColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = CountStop;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait that a stop interrupts is not begun again.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A closed terminal: the run stops as it would for Ctrl+C.
  sigaction(SIGHUP, &action, nullptr);
  // A closed Report pipe must not end the program in the middle of an archive.
  signal(SIGPIPE, SIG_IGN);
}

int TakeStopRequests() { return pendingStops.exchange(0); }

void BeginStoppableWait(const std::string& report, int status) {
  stopReport = report;
  stopStatus = status;
  std::cout.flush();
  waitingForInput.store(true);
  if (pendingStops.load() > 0) EndNow();
}

void EndStoppableWait() { waitingForInput.store(false); }

}  // namespace console
