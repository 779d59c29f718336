// The walk on Windows while others change the tree: a subfolder replaced by
// a link or a file after its listing, and the copies that ended runs left
// beside archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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

using report_text::kFailedWithCode;

class WalkChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(scratch / "tmp");
    UseTempFolder(scratch / "tmp\\");
    MakeFolders(scratch / "Arsiv");
    MakeFolders(scratch / "Disari");
    WriteFileBytes(scratch / "Disari/hedef.zip", fresh);
    RunCounters = TRunCounters{};
    StopRequested = false;
    CommentText = ComposeCommentText("Yedek").bytes;
  }

  // A subfolder that the listing gives after `earlier`: listing orders
  // differ between file systems (by name, by hash), so names are tried in turn.
  std::string FolderListedAfter(const std::string& earlier) {
    for (int number = 0; number < 200; ++number) {
      const std::string name = (number % 2 ? "Alt" : "Zemin") + std::to_string(number);
      MakeFolders(scratch / ("Arsiv/" + name));
      const std::vector<std::string> order = ListedNames(scratch / "Arsiv");
      const auto first = std::find(order.begin(), order.end(), earlier);
      if (std::find(order.begin(), order.end(), name) > first) return name;
      RemoveDirectoryA((scratch / ("Arsiv/" + name)).c_str());
    }
    ADD_FAILURE() << "no name is listed after " << earlier;
    return {};
  }

  ScratchFolder scratch;
  std::string fresh = StoredZip({{"a.txt", std::string(300000, 'x')}});
  RecordingWindow window;
};

}  // namespace

TEST_F(WalkChangesTest, ASubfolderReplacedByALinkWhileAnArchiveIsCopiedIsNotFollowed) {
  WriteFileBytes(scratch / "Arsiv/ilk.zip", fresh);
  const std::string sub = FolderListedAfter("ilk.zip");
  const std::string subPath = scratch / ("Arsiv/" + sub);
  std::unique_ptr<FolderLink> link;
  window.onProcess = [&](RecordingWindow&) {
    if (link) return;
    ASSERT_TRUE(MoveFileA(subPath.c_str(), (scratch / "Eski").c_str()));
    link = std::make_unique<FolderLink>(subPath, scratch / "Disari");
    ASSERT_TRUE(link->Made());
  };

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 1);

  EXPECT_EQ(ReadFileBytes(scratch / "Disari/hedef.zip"), fresh);
  EXPECT_EQ(window.report, std::vector<std::string>{subPath + kFailedWithCode + "1921"});
  EXPECT_EQ(RunCounters.UnlistedFolderCount, 1);
}

TEST_F(WalkChangesTest, ASubfolderReplacedByAFileWhileAnArchiveIsCopiedIsReported) {
  WriteFileBytes(scratch / "Arsiv/ilk.zip", fresh);
  const std::string sub = FolderListedAfter("ilk.zip");
  const std::string subPath = scratch / ("Arsiv/" + sub);
  bool replaced = false;
  window.onProcess = [&](RecordingWindow&) {
    if (replaced) return;
    replaced = true;
    ASSERT_TRUE(MoveFileA(subPath.c_str(), (scratch / "Eski").c_str()));
    WriteFileBytes(subPath, "artık bir dosya");
  };

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 1);

  EXPECT_EQ(window.report, std::vector<std::string>{subPath + kFailedWithCode + "3"});
}

TEST_F(WalkChangesTest, OnlyTheLeftoverCopiesOfEndedRunsAreRemoved) {
  const std::uint32_t ended = 0xFFFFFFF0u;  // no process has such a number
  const std::string gone = BesideName(ended, 0);
  const std::string running = BesideName(GetCurrentProcessId(), 0);
  const std::string readOnly = BesideName(ended, 1);
  for (const std::string& name :
       {gone, running, readOnly, "." + std::to_string(ended) + "-VEXA.temp"}) {
    WriteFileBytes(scratch / ("Arsiv/" + name), "kopya");
  }
  SetAttributes(scratch / ("Arsiv/" + readOnly), FILE_ATTRIBUTE_READONLY);

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 0);

  std::vector<std::string> left = ListedNames(scratch / "Arsiv");
  std::sort(left.begin(), left.end());
  std::vector<std::string> kept = {running, readOnly, "." + std::to_string(ended) + "-VEXA.temp"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
  // The names of this process are its own copies on their way, no file of
  // the tree: neither removed nor counted.
  EXPECT_EQ(RunCounters.FileCount, 2);
  SetAttributes(scratch / ("Arsiv/" + readOnly), FILE_ATTRIBUTE_NORMAL);
}
