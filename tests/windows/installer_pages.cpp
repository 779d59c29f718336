// Runs an installer as a user would and prints what each of its pages says:
// every text of the installer's window and its controls, as UTF-8, one a
// line, under a "== page" line whenever the texts change. Once a page has
// stood still for a moment, its default button (Next, Install, Finish) is
// pressed. Exits with the installer's status, or 2 when it shows no window
// or does not end within two minutes.
// Usage: installer_pages SETUP.EXE
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One text, its line ends as "\n".
void Print(std::wstring text) {
  for (std::size_t at = 0; (at = text.find(L'\r', at)) != std::wstring::npos;) {
    const bool pair = at + 1 < text.size() && text[at + 1] == L'\n';
    text.replace(at, pair ? 2 : 1, L"\n");
  }
  const int size = static_cast<int>(text.size());
  std::string utf8(static_cast<std::size_t>(size) * 4, '\0');
  utf8.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                          nullptr, nullptr)));
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

std::wstring TextOf(HWND window) {
  wchar_t text[8192];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof *text,
                           reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &length)) {
    return {};
  }
  return std::wstring(text, length);
}

struct Search {
  DWORD process;
  HWND found = nullptr;
};

BOOL CALLBACK FindInstallerWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t type[64];
  if (process == search.process && IsWindowVisible(window) && GetClassNameW(window, type, 64) &&
      std::wstring(type) == L"#32770") {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectText(HWND window, LPARAM context) {
  if (!IsWindowVisible(window)) return TRUE;
  const std::wstring text = TextOf(window);
  if (!text.empty()) reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(text);
  return TRUE;
}

std::vector<std::wstring> TextsOf(HWND main) {
  std::vector<std::wstring> texts{TextOf(main)};
  EnumChildWindows(main, CollectText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  _setmode(_fileno(stdout), _O_BINARY);  // lines end with "\n" alone
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION installer{};
  if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &installer)) {
    return 2;
  }
  const auto deadline = Clock::now() + std::chrono::minutes(2);
  std::vector<std::wstring> shown;
  auto since = Clock::now();
  while (WaitForSingleObject(installer.hProcess, 100) == WAIT_TIMEOUT) {
    if (Clock::now() > deadline) {
      TerminateProcess(installer.hProcess, 2);
      return 2;
    }
    Search search{installer.dwProcessId};
    EnumWindows(FindInstallerWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) continue;
    const std::vector<std::wstring> texts = TextsOf(search.found);
    if (texts != shown) {
      Print(L"== page");
      for (const std::wstring& text : texts) Print(text);
      std::fflush(stdout);
      shown = texts;
      since = Clock::now();
      continue;
    }
    const HWND next = GetDlgItem(search.found, IDOK);
    if (Clock::now() - since > std::chrono::seconds(1) && next != nullptr &&
        IsWindowEnabled(next)) {
      PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(next));
      since = Clock::now();
    }
  }
  DWORD status = 2;
  GetExitCodeProcess(installer.hProcess, &status);
  return static_cast<int>(status);
}
