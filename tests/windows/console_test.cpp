// zelvora-cli's console side on Windows: UTF-8 at the border, Windows-1254
// inside, the Report redirected as Windows-1254 bytes, Ctrl+C as a stop.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "text_encoding.h"
#include "windows_test_support.h"
#include "zip_fixture.h"

namespace {

TEST(ConsoleText, Utf8BecomesWindows1254OrNamesWhatCannot) {
  const struct {
    const char* utf8;
    bool ok;
    const char* native;
    const char* missing;
  } kCases[] = {
      {"", true, "", ""},
      {"Yedek", true, "Yedek", ""},
      {u8"Başarısız İşlem ğĞüÜöÖçÇ", true,
       "Ba\xFE"
       "ar\xFD"
       "s\xFD"
       "z \xDD\xFEle"
       "m \xF0\xD0\xFC\xDC\xF6\xD6\xE7\xC7",
       ""},
      {u8"€ ‰ ™", true, "\x80 \x89 \x99", ""},
      {"\r\n", true, "\r\n", ""},
      {u8"ā and ☃ and ☃ and 😀", false, "", u8"ā☃😀"},  // no best fit: ā never becomes a
      {"\xC3", false, "", ""},                        // not UTF-8 at all
  };
  for (const auto& c : kCases) {
    std::string native = "old", missing = "old";
    EXPECT_EQ(Utf8ToNative(c.utf8, native, missing), c.ok) << c.utf8;
    EXPECT_EQ(native, c.native) << c.utf8;
    EXPECT_EQ(missing, c.missing) << c.utf8;
  }
}

TEST(ConsoleText, EveryWindows1254CharacterMakesTheRoundTrip) {
  for (int byte = 1; byte < 256; ++byte) {
    const std::string native(1, static_cast<char>(byte));
    const std::string utf8 = NativeToUtf8(native);
    std::string back, missing;
    // The few bytes without a character of their own map to the C1 control
    // of the same number, where the system maps them at all.
    const bool undefined = utf8.empty() || (byte >= 0x80 && byte <= 0x9F && utf8.size() == 2 &&
                                            static_cast<unsigned char>(utf8[1]) == byte);
    if (undefined) continue;
    EXPECT_TRUE(Utf8ToNative(utf8, back, missing)) << byte;
    EXPECT_EQ(back, native) << byte;
  }
  EXPECT_EQ(NativeToUtf8("\xDE\xFE\xD0\xF0\xDD\xFD"), u8"ŞşĞğİı");
}

TEST(ConsoleStop, CtrlCAndCtrlBreakBecomeStopRequests) {
  // A console of our own, so that the event reaches no other program.
  FreeConsole();
  if (!AllocConsole()) GTEST_SKIP() << "no console can be made here";
  console::InstallStopHandlers();
  console::TakeStopRequests();

  int received = 0;
  for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    if (!GenerateConsoleCtrlEvent(event, 0)) continue;
    ++received;
    int stops = 0;
    for (int i = 0; i < 200 && stops == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      stops = console::TakeStopRequests();
    }
    EXPECT_EQ(stops, 1) << "event " << event;
  }
  FreeConsole();
  EXPECT_GT(received, 0);
}

std::wstring Utf16(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  wide.resize(wcslen(wide.c_str()));
  return wide;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.rfind('\\') + 1);
}

// Runs zelvora-cli.exe, which the build puts beside this program, with its
// standard output in a file. The arguments are UTF-16, as a user types them.
DWORD RunCli(const std::wstring& arguments, const std::string& reportPath) {
  const std::wstring program = Utf16(ProgramFolder()) + L"zelvora-cli.exe";
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE report = CreateFileA(reportPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE nul =
      CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = report;
  startup.hStdError = nul;
  PROCESS_INFORMATION process{};
  DWORD status = 999;
  // Without a console of its own, as when a script redirects its output.
  if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                     nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(report);
  CloseHandle(nul);
  return status;
}

TEST(ConsoleCli, TurkishArgumentsReachTheRunAndTheRedirectedReportIsWindows1254) {
  if (GetACP() != 1254) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1254";
  ScratchFolder scratch;
  const std::string tree = scratch / Windows1254(u8"Arşiv");
  MakeFoldersAnsi(tree);
  const std::string archive = JoinPath(tree, Windows1254(u8"çocuk.zip"));
  const std::string old = JoinPath(tree, "eski.zip");
  WriteFileAnsi(archive, StoredZip({{"a.txt", "x"}}));
  WriteFileAnsi(old, StoredZip({{"a.txt", "x"}}, "eski"));
  const std::string reportPath = scratch / "rapor.txt";

  const std::wstring folder = Utf16(scratch.path()) + L"\\Ar\u015Fiv";
  const DWORD status =
      RunCli(L"--comment \"Yedek \u011F\u00FC\u015F\" \"" + folder + L"\"", reportPath);
  EXPECT_EQ(status, 1u);  // one archive had a comment already

  const std::string report = ReadFileAnsi(reportPath);
  const std::string expected =
      report_text::Failed(old) + "\n" + report_text::Text(report_text::Summary(0, 2, 2, 1));
  EXPECT_EQ(report, expected);
  EXPECT_EQ(ArchiveCommentOf(ReadFileAnsi(archive)).substr(0, 9), Windows1254(u8"Yedek ğüş"));
}

TEST(ConsoleCli, ACommentWithoutWindows1254FormIsRefusedAndNothingIsTouched) {
  ScratchFolder scratch;
  const std::string archive = scratch / "a.zip";
  const std::string fresh = StoredZip({{"a.txt", "x"}});
  WriteFileAnsi(archive, fresh);

  const DWORD status =
      RunCli(L"--comment \"kar \u2603\" \"" + Utf16(scratch.path()) + L"\"", scratch / "rapor.txt");
  EXPECT_EQ(status, 64u);
  EXPECT_EQ(ReadFileAnsi(archive), fresh);
  EXPECT_EQ(ReadFileAnsi(scratch / "rapor.txt"), "");
}

}  // namespace
