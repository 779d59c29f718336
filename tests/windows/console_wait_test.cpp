// zelvora-cli.exe waiting for its comment on a pipe that stays open: a stop
// (Ctrl+C on its console) ends it at once with the stop line and
// status 3, and no archive is touched.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "report_texts.h"
#include "scratch_folder.h"
#include "windows_test_support.h"
#include "zip_fixture.h"

namespace {

std::wstring WideAnsi(const std::string& ansi) {
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), length);
  wide.resize(wcslen(wide.c_str()));
  return wide;
}

std::wstring CliBesideThisProgram() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.rfind(L'\\') + 1) + L"zelvora-cli.exe";
}

// Until the program has taken what the pipe held: it reads, and waits for more.
bool WaitUntilDrained(HANDLE readEnd) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    DWORD available = 1;
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

BOOL WINAPI IgnoreStop(DWORD) { return TRUE; }

TEST(ConsoleWait, AStopWhileTheCommentIsReadEndsTheProgramAndTouchesNothing) {
  // A console of our own, shared with the program, so that the event
  // reaches no other program.
  FreeConsole();
  if (!AllocConsole()) GTEST_SKIP() << "no console can be made here";
  ScratchFolder scratch;
  const std::string archive = scratch / "a.zip";
  const std::string fresh = StoredZip({{"a.txt", "x"}});
  WriteFileAnsi(archive, fresh);
  const std::string reportPath = scratch / "rapor.txt";

  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE report = CreateFileA(reportPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = report;
  startup.hStdError = report;
  const std::wstring program = CliBesideThisProgram();
  std::wstring commandLine = L"\"" + program + L"\" -f - \"" + WideAnsi(scratch.path()) + L"\"";
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &process));
  CloseHandle(report);

  DWORD written = 0;
  WriteFile(writeEnd, "yar\xFDm", 5, &written, nullptr);  // part of a comment, no end
  ASSERT_TRUE(WaitUntilDrained(readEnd));
  // To every program of the console: this one lets it pass.
  SetConsoleCtrlHandler(IgnoreStop, TRUE);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
  const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  DWORD status = 999;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(writeEnd);
  CloseHandle(readEnd);
  SetConsoleCtrlHandler(IgnoreStop, FALSE);
  FreeConsole();

  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(status, 3u);
  EXPECT_EQ(ReadFileAnsi(reportPath), report_text::Text(report_text::StopLines()));
  EXPECT_EQ(ReadFileAnsi(archive), fresh);
}

}  // namespace
