#include "console_run_window.h"

#include <cerrno>
#include <chrono>

#include "batch_run.h"
#include "console.h"
#include "control_escapes.h"
#include "messages.h"
#include "text_encoding.h"

namespace {

// What a terminal may be given of native text: no control character.
std::string ForTerminal(const std::string& native) {
  std::string shown, missing;
  Utf8ToNative(EscapeControlCharacters(NativeToUtf8(native)), shown, missing);
  return shown;
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += IsUtf8Continuation(c) ? 0 : 1;
  return count;
}

// Into a pipe or a file the Report goes out in blocks, as the stream fills
// them, instead of a write per archive: the first line at once, so that the
// run is seen to begin; any other waits this long at most while the run goes
// on, and every line is out once the run ends.
constexpr auto kLongestReportWait = std::chrono::milliseconds(50);

}  // namespace

std::string FitProgressText(const std::string& path, int columns) {
  if (columns <= 0) return path;
  const std::size_t room = static_cast<std::size_t>(columns > 4 ? columns - 1 : 3);
  if (CharacterCount(path) <= room) return path;
  std::size_t keep = room - 3;
  std::size_t start = path.size();
  while (start > 0 && keep > 0) {
    --start;
    if (!IsUtf8Continuation(path[start])) --keep;
  }
  return "..." + path.substr(start);
}

ConsoleRunWindow::ConsoleRunWindow(ConsoleIo& io, std::string commentBoxText, std::string folder)
    : io_(io), commentBoxText_(std::move(commentBoxText)), pathCaption_(std::move(folder)) {}

bool ConsoleRunWindow::Running() const { return caption_ == "Dur"; }

void ConsoleRunWindow::SetStartButtonCaption(const std::string& caption) {
  caption_ = caption;
  if (Running()) return;
  FlushReport();
  HideProgress();
}

void ConsoleRunWindow::SetPathCaption(const std::string& path) {
  pathCaption_ = path;
  if (Running()) ShowProgress();
}

void ConsoleRunWindow::AppendReportLine(const std::string& line) {
  const bool wasShown = progressShown_;
  HideProgress();
  errno = 0;
  // Into a pipe or a file the Report keeps the names' bytes.
  const bool first = !reportBegun_;
  reportBegun_ = true;
  if (io_.reportOnTerminal || first || !Running()) {
    io_.report << (io_.reportOnTerminal ? ForTerminal(line) : line) << '\n' << std::flush;
  } else {
    io_.report << line << '\n';
    if (!unflushedSince_) unflushedSince_ = std::chrono::steady_clock::now();
    FlushReportIfDue();
  }
  NoteReportFailure();
  if (wasShown) ShowProgress();
}

void ConsoleRunWindow::NoteLeftover(const std::string& path) {
  const bool wasShown = progressShown_;
  HideProgress();
  io_.messages << "zelvora-cli: "
               << Fill(Tr("a file that could not be removed is left: %s"), {ForTerminal(path)})
               << '\n'
               << std::flush;
  if (wasShown) ShowProgress();
}

void ConsoleRunWindow::ProcessPendingMessages() {
  // A signal is a click on "Dur" only: one that arrives before the run has
  // begun waits for it, and never starts a run.
  FlushReportIfDue();
  if (!Running()) return;
  for (int stops = io_.takeStopRequests(); stops > 0; --stops) Button4Click(*this);
}

void ConsoleRunWindow::ShowProgress() {
  if (!io_.progressLine) return;
  // Fitting counts characters, which native text on Windows cannot tell.
  // The Report keeps a name's bytes; the terminal sees no control character.
  const std::string fitted =
      FitProgressText(EscapeControlCharacters(NativeToUtf8(pathCaption_)), io_.columns);
  std::string native, missing;
  Utf8ToNative(fitted, native, missing);
  io_.messages << "\r\033[K" << native << std::flush;
  progressShown_ = true;
}

void ConsoleRunWindow::HideProgress() {
  if (!progressShown_) return;
  io_.messages << "\r\033[K" << std::flush;
  progressShown_ = false;
}

void ConsoleRunWindow::FlushReportIfDue() {
  if (unflushedSince_ &&
      std::chrono::steady_clock::now() - *unflushedSince_ >= kLongestReportWait) {
    FlushReport();
  }
}

void ConsoleRunWindow::FlushReport() {
  unflushedSince_.reset();
  errno = 0;
  io_.report.flush();
  NoteReportFailure();
}

void ConsoleRunWindow::NoteReportFailure() {
  if (io_.report || reportWriteError_ != 0) return;
  reportWriteError_ = errno != 0 ? errno : EIO;
}
