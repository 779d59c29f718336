// Paths that the ANSI calls cannot take: trees deeper than 260 characters,
// names with letters outside Windows-1254, and shares named \\server\share.
// The files are made and read back with the wide calls alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comment_text.h"
#include "folder_walk.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "temp_names.h"
#include "windows_test_support.h"
#include "zip_fixture.h"

namespace {

std::wstring Wide(const std::string& windows1254) {
  const int size = static_cast<int>(windows1254.size());
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(1254, 0, windows1254.data(), size, wide.data(), size)));
  return wide;
}

std::wstring Long(const std::wstring& path) {
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

void MakeFolder(const std::wstring& path) {
  ASSERT_TRUE(CreateDirectoryW(Long(path).c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
}

void WriteWide(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

std::string ReadWide(const std::wstring& path) {
  const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// Every name in a folder, as the wide listing gives them.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((Long(folder) + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

class WidePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(scratch / "tmp");
    UseTempFolder(scratch / "tmp\\");
    RunCounters = TRunCounters{};
    StopRequested = false;
    CommentText = ComposeCommentText("Yedek").bytes;
  }

  // A walk of `root`, which must stamp `archives` and leave nothing else.
  void ExpectStamped(const std::string& root, const std::vector<std::wstring>& archives) {
    EXPECT_EQ(ScanFolder(root, window), static_cast<std::int32_t>(archives.size()));
    EXPECT_TRUE(window.report.empty()) << window.report.front();
    EXPECT_EQ(RunCounters.CommentedCount, static_cast<std::int32_t>(archives.size()));
    for (const std::wstring& archive : archives) {
      EXPECT_EQ(ReadWide(archive), WithComment(fresh, CommentText));
    }
  }

  ScratchFolder scratch;
  const std::wstring top = Wide(scratch.path());
  const std::string fresh = StoredZip({{"a.txt", "merhaba"}});
  RecordingWindow window;
};

}  // namespace

// Each of these paths is longer than the 260 characters that the ANSI calls
// take; the copy beside the archive is made there too when the temporary
// folder cannot take its place.
TEST_F(WidePathsTest, ATreeDeeperThan260CharactersIsWalkedAndStamped) {
  std::wstring folder = top + L"\\Derin";
  MakeFolder(folder);
  const std::wstring level(60, L'k');
  for (int i = 0; i < 6; ++i) {
    folder += L"\\" + level + std::to_wstring(i);
    MakeFolder(folder);
  }
  const std::wstring archive = folder + L"\\arsiv.zip";
  ASSERT_GT(archive.size(), 400u);
  WriteWide(archive, fresh);

  ExpectStamped(scratch / "Derin", {archive});
  EXPECT_EQ(RunCounters.SubfolderCount, 6);
  EXPECT_EQ(NamesIn(folder), std::vector<std::wstring>{L"arsiv.zip"});
}

// Windows-1254 shows "ж" and "α" as "?": the Report and the path label show
// that, and the walk still opens the file the listing gave, even where two
// names look alike.
TEST_F(WidePathsTest, NamesWithLettersOutsideWindows1254AreStampedAndShownWithTheirReplacement) {
  const std::wstring folder = top + L"\\\u0416\u0443\u0440\u043d\u0430\u043b";  // "Журнал"
  MakeFolder(folder);
  const std::vector<std::wstring> archives = {folder + L"\\\u03b1.zip", folder + L"\\\u03b2.zip",
                                              folder + L"\\\u015f\u0101.zip"};
  for (const std::wstring& archive : archives) WriteWide(archive, fresh);
  WriteWide(folder + L"\\\u03c9.zip", "no zip at all");

  EXPECT_EQ(ScanFolder(scratch.path(), window), 4);
  EXPECT_EQ(RunCounters.CommentedCount, 3);
  for (const std::wstring& archive : archives) {
    EXPECT_EQ(ReadWide(archive), WithComment(fresh, CommentText));
  }
  EXPECT_EQ(ReadWide(folder + L"\\\u03c9.zip"), "no zip at all");
  const std::string shownFolder = scratch / "??????";
  EXPECT_EQ(window.report, std::vector<std::string>{report_text::Failed(shownFolder + "\\?.zip")});
  EXPECT_NE(std::find(window.pathCaptions.begin(), window.pathCaptions.end(),
                      shownFolder + Windows1254(u8"\\ş?.zip")),
            window.pathCaptions.end());
  EXPECT_EQ(NamesIn(folder).size(), 4u);
}

// scripts/test-windows serves a folder as \\sunucu\paylasim through wine.
TEST_F(WidePathsTest, AShareNamedByItsServerIsWalkedAndStamped) {
  const std::string share = EnvironmentValue("ZELVORA_TEST_UNC_SHARE");
  if (share.empty()) GTEST_SKIP() << "ZELVORA_TEST_UNC_SHARE names no share";
  const std::wstring folder = Wide(share) + L"\\Arşiv";
  MakeFolder(folder);
  MakeFolder(folder + L"\\alt");
  const std::vector<std::wstring> archives = {folder + L"\\bir.zip", folder + L"\\alt\\iki.zip"};
  for (const std::wstring& archive : archives) WriteWide(archive, fresh);

  ExpectStamped(share + Windows1254(u8"\\Arşiv"), archives);
  EXPECT_EQ(RunCounters.SubfolderCount, 1);
  EXPECT_EQ(NamesIn(folder).size(), 2u);
  EXPECT_EQ(NamesIn(folder + L"\\alt").size(), 1u);
}
