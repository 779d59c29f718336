// The console side of zelvora-cli on Windows: native text (Windows-1254)
// goes to the console as UTF-16, and Ctrl+C or Ctrl+Break is a stop click.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <streambuf>

#include "console.h"
#include "text_encoding_wide.h"

namespace console {
namespace {

// Writes native text to a console through the wide API, or its bytes as they
// are to a file or a pipe.
class NativeOutput : public std::streambuf {
 public:
  explicit NativeOutput(DWORD which) : handle_(GetStdHandle(which)) {
    DWORD mode = 0;
    isConsole_ = GetConsoleMode(handle_, &mode) != 0;
    // The progress line moves the cursor with escape sequences.
    supportsEscapes_ =
        isConsole_ && SetConsoleMode(handle_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }

  bool IsConsole() const { return isConsole_; }
  bool SupportsEscapes() const { return supportsEscapes_; }
  HANDLE handle() const { return handle_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= 4096) Flush();
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.size() >= 4096) Flush();
    return count;
  }

  int sync() override { return Flush() ? 0 : -1; }

 private:
  bool Flush() {
    if (pending_.empty()) return true;
    const bool ok = isConsole_ ? WriteToConsole() : WriteBytes();
    pending_.clear();
    return ok;
  }

  bool WriteToConsole() {
    const std::wstring wide = NativeToWide(pending_);
    DWORD written = 0;
    return WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written,
                         nullptr) != 0;
  }

  bool WriteBytes() {
    std::size_t done = 0;
    while (done < pending_.size()) {
      DWORD written = 0;
      if (!WriteFile(handle_, pending_.data() + done, static_cast<DWORD>(pending_.size() - done),
                     &written, nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

  HANDLE handle_;
  bool isConsole_ = false;
  bool supportsEscapes_ = false;
  std::string pending_;
};

NativeOutput& ReportOutput() {
  static NativeOutput output(STD_OUTPUT_HANDLE);
  return output;
}

NativeOutput& ErrorOutput() {
  static NativeOutput output(STD_ERROR_HANDLE);
  return output;
}

// The handler runs on a thread of its own that the system starts.
std::atomic<int> pendingStops{0};
std::atomic<bool> waitingForInput{false};
std::atomic<bool> ending{false};
// Set before waitingForInput, read by the handler only while it is set.
std::string stopReport;
int stopStatus = 0;

std::ostream& Report();

// The main thread is held in its read and writes nothing meanwhile.
void EndNow() {
  if (ending.exchange(true)) return;
  Report() << stopReport << std::flush;
  ExitProcess(static_cast<UINT>(stopStatus));
}

BOOL WINAPI CountStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  pendingStops.fetch_add(1);
  if (waitingForInput.load()) EndNow();
  return TRUE;
}

std::ostream& Report() {
  static std::ostream stream(&ReportOutput());
  return stream;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    arguments.push_back(WideToUtf8(wide[i], lstrlenW(wide[i])));
  }
  LocalFree(wide);
  return arguments;
}

std::ostream& ReportStream() { return Report(); }

std::ostream& ErrorStream() {
  static std::ostream stream(&ErrorOutput());
  return stream;
}

bool ErrorStreamIsTerminal() { return ErrorOutput().SupportsEscapes(); }
bool ReportStreamIsTerminal() { return ReportOutput().IsConsole(); }

std::FILE* StandardInput() {
  // Bytes as they come: no CR LF turned into LF, no end at Ctrl+Z.
  _setmode(_fileno(stdin), _O_BINARY);
  return stdin;
}

int ErrorStreamColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(ErrorOutput().handle(), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void InstallStopHandlers() {
  // A program started in a new process group ignores Ctrl+C until told not to.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(CountStop, TRUE);
}

int TakeStopRequests() { return pendingStops.exchange(0); }

void BeginStoppableWait(const std::string& report, int status) {
  stopReport = report;
  stopStatus = status;
  Report().flush();
  waitingForInput.store(true);
  if (pendingStops.load() > 0) EndNow();
}

void EndStoppableWait() { waitingForInput.store(false); }

}  // namespace console
