// zelvora-cli's modes on Windows: a dry run leaves even the attributes that
// the copy would clear, and the last write time is kept wherever the
// temporary folder lies.
#include <gtest/gtest.h>

#include "program_values.h"
#include "recording_window.h"
#include "run_modes.h"
#include "scratch_folder.h"
#include "windows_test_support.h"
#include "zip_comment_writer.h"
#include "zip_fixture.h"

namespace {

// AddZipComment meets all three attributes at once, so one archive is enough to show whether a dry
// run leaves each of them alone.
constexpr DWORD kMarked = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The last write time of a file, or zeros when it cannot be opened.
FILETIME LastWriteTime(const std::string& path) {
  FILETIME written{};
  // Asking for FILE_READ_ATTRIBUTES alone is enough for GetFileTime and reads no content, and
  // OPEN_EXISTING keeps the check from creating the file it asks about.
  const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return written;
  GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  return written;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Sets only the last write time: the null pointers leave the creation and access times as they
// are. A failed open ends this helper and marks the test as failed.
void SetLastWriteTime(const std::string& path, const FILETIME& time) {
  const HANDLE file =
      CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

class WindowsModesTest : public ::testing::Test {
 protected:
  // The archive starts with the comment "eski", so the tests choose CommentMode::Replace before
  // they call AddZipComment. The counters are global and would otherwise carry over from an
  // earlier test.
  void SetUp() override {
    MakeFolders(tempFolder);
    RunCounters = TRunCounters{};
    ASSERT_TRUE(WriteFileAnsi(archive, commented));
  }

  // RunModes is global, so a dryRun or keepDate left on would change the next test. The attributes
  // are cleared here because TearDown runs before the members are destroyed, and Windows refuses
  // to delete a read-only file.
  void TearDown() override {
    RunModes = TRunModes{};
    ClearAttributesBelow(scratch.path());
  }

  ScratchFolder scratch;
  std::string tempFolder = scratch / "tmp";
  TempFolderOverride tmp{tempFolder + "\\"};
  std::string archive = scratch / "a.zip";
  RecordingWindow window;
  const std::string commented = StoredZip({{"a.txt", "merhaba"}}, "eski");
};

}  // namespace

TEST_F(WindowsModesTest, ADryRunLeavesAMarkedArchiveWithItsAttributesAndItsTime) {
  SetAttributes(archive, kMarked);
  const DWORD attributes = AttributesOf(archive);
  // If the system dropped one of the three attributes, the comparison after the dry run would
  // prove less than the test claims.
  ASSERT_EQ(attributes & kMarked, kMarked);
  const FILETIME before = LastWriteTime(archive);
  RunModes.comment = CommentMode::Replace;
  RunModes.dryRun = true;
  // A dry run still gives 0 and counts the archive as commented; only the file itself, its
  // attributes and its time stay untouched.
  ASSERT_EQ(AddZipComment(archive, "yeni", window), 0);
  EXPECT_EQ(AttributesOf(archive), attributes);
  EXPECT_TRUE(SameTime(LastWriteTime(archive), before));
  EXPECT_EQ(ReadFileAnsi(archive), commented);
  EXPECT_EQ(RunCounters.CommentedCount, 1);
  EXPECT_TRUE(TempFilesIn(tempFolder).empty());
}

TEST_F(WindowsModesTest, KeepDateKeepsTheLastWriteTimeOnThisVolumeAndFromAnother) {
  const OtherVolumeFolder other;
  const std::vector<std::string> temps = {tempFolder + "\\", other.path()};
  for (const std::string& temp : temps) {
    if (temp.empty()) continue;  // no other volume set aside for the test run
    // The override lives for one round, so the fixture's own temporary folder is back in TMP and
    // TEMP before the next round starts.
    TempFolderOverride override(temp);
    const FILETIME old{0x12345670, 0x01C00000};  // some day in 2000
    // Set anew in each round. A time this old cannot be mistaken for that of a file written during
    // the test.
    SetLastWriteTime(archive, old);
    RunModes.comment = CommentMode::Replace;
    RunModes.keepDate = true;
    ASSERT_EQ(AddZipComment(archive, "yeni", window), 0) << temp;
    EXPECT_EQ(ArchiveCommentOf(ReadFileAnsi(archive)), "yeni") << temp;
    EXPECT_TRUE(SameTime(LastWriteTime(archive), old)) << temp;
    EXPECT_TRUE(TempFilesIn(temp).empty()) << temp;
  }
}
