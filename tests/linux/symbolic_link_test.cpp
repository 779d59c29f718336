// Symbolic links are never followed: not into folders, not through to files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "folder_walk.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

namespace {

// Disari lies outside Arsiv, so its archive can be reached in these tests through a link alone.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(scratch / "tmp");
    UseTempFolder(scratch / "tmp/");
    MakeFolders(scratch / "Arsiv");
    MakeFolders(scratch / "Disari");
    WriteFileBytes(scratch / "Disari/hedef.zip", fresh);
    // These values belong to the whole program, so counts or a stop left by an earlier test would
    // spoil the expectations.
    RunCounters = TRunCounters{};
    StopRequested = false;
    CommentText = "yorum";
  }
  void Link(const std::string& target, const std::string& relative) {
    ASSERT_EQ(::symlink(target.c_str(), (scratch / relative).c_str()), 0);
  }

  ScratchFolder scratch;
  std::string fresh = StoredZip({{"a.txt", "x"}});
  RecordingWindow window;
};

}  // namespace

TEST_F(LinkTest, ALinkToAFolderIsNotDescendedIntoAndCountsNowhere) {
  Link(scratch / "Disari", "Arsiv/baglanti");
  // The name looks like an archive's but the target is a folder, so the link must stay out of the
  // file count too.
  Link(scratch / "Disari", "Arsiv/baglanti.zip");
  Link(scratch / "Arsiv", "Arsiv/dongu");  // a cycle, if links were followed

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 0);
  EXPECT_EQ(RunCounters.SubfolderCount, 0);
  EXPECT_EQ(RunCounters.FileCount, 0);
  EXPECT_EQ(ReadFileBytes(scratch / "Disari/hedef.zip"), fresh);
}

TEST_F(LinkTest, ALinkNamedLikeAnArchiveIsAFileTheWriterRefuses) {
  Link(scratch / "Disari/hedef.zip", "Arsiv/baglanti.zip");
  // The target is never made: a dangling link is counted and refused with 1921 just like one to a
  // real archive.
  Link(scratch / "yok.zip", "Arsiv/kirik.zip");

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 2);
  EXPECT_EQ(RunCounters.FileCount, 2);
  std::vector<std::string> report = window.report;
  // A folder lists its entries in no fixed order, so the lines are sorted before they are
  // compared.
  std::sort(report.begin(), report.end());
  EXPECT_EQ(report, (std::vector<std::string>{
                        report_text::FailedWithCode(scratch / "Arsiv/baglanti.zip", 1921),
                        report_text::FailedWithCode(scratch / "Arsiv/kirik.zip", 1921)}));
  EXPECT_EQ(ReadFileBytes(scratch / "Disari/hedef.zip"), fresh);
  EXPECT_FALSE(PathExists(scratch / "yok.zip"));
}

TEST_F(LinkTest, AChosenFolderThatIsALinkIsPassedOverWithoutItsSeparator) {
  Link(scratch / "Disari", "Arsiv/baglanti");
  // Without a final slash the path names the link itself; with one, the system would resolve it to
  // Disari.
  EXPECT_EQ(ScanFolder(scratch / "Arsiv/baglanti", window), 0);
  EXPECT_EQ(ReadFileBytes(scratch / "Disari/hedef.zip"), fresh);
}
