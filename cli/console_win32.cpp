// The console side of zelvora-cli on Windows: native text is Windows-1254,
// the console shows UTF-16, and Ctrl+C or Ctrl+Break is a stop click.
#include <windows.h>

#include <atomic>
#include <streambuf>

#include "console.h"

namespace console {
namespace {

constexpr UINT kNativeCodePage = 1254;

std::wstring Widen(const std::string& text, UINT codePage, DWORD flags = 0) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(const wchar_t* text, int size, UINT codePage) {
  if (size <= 0) return {};
  const int length = WideCharToMultiByte(codePage, 0, text, size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text, size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// One character (a surrogate pair counts as one) in Windows-1254, or false
// when the code page has no byte for it. No best-fit: "ā" never becomes "a".
bool NativeCharacter(const wchar_t* character, int units, std::string& native) {
  char bytes[8];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kNativeCodePage, WC_NO_BEST_FIT_CHARS, character, units,
                                         bytes, sizeof bytes, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return false;
  native.append(bytes, static_cast<std::size_t>(length));
  return true;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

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
    const std::wstring wide = Widen(pending_, kNativeCodePage);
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

BOOL WINAPI CountStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  pendingStops.fetch_add(1);
  return TRUE;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    arguments.push_back(Narrow(wide[i], lstrlenW(wide[i]), CP_UTF8));
  }
  LocalFree(wide);
  return arguments;
}

bool Utf8ToNative(const std::string& utf8, std::string& native, std::string& missing) {
  native.clear();
  missing.clear();
  const std::wstring wide = Widen(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (wide.empty() && !utf8.empty()) return false;
  for (std::size_t i = 0; i < wide.size();) {
    const int units = IsHighSurrogate(wide[i]) && i + 1 < wide.size() ? 2 : 1;
    if (!NativeCharacter(wide.data() + i, units, native)) {
      const std::string character = Narrow(wide.data() + i, units, CP_UTF8);
      if (missing.find(character) == std::string::npos) missing += character;
    }
    i += static_cast<std::size_t>(units);
  }
  if (!missing.empty()) native.clear();
  return missing.empty();
}

std::string NativeToUtf8(const std::string& native) {
  const std::wstring wide = Widen(native, kNativeCodePage);
  return Narrow(wide.data(), static_cast<int>(wide.size()), CP_UTF8);
}

std::ostream& ReportStream() {
  static std::ostream stream(&ReportOutput());
  return stream;
}

std::ostream& ErrorStream() {
  static std::ostream stream(&ErrorOutput());
  return stream;
}

bool ErrorStreamIsTerminal() { return ErrorOutput().SupportsEscapes(); }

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

}  // namespace console
