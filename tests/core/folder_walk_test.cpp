/*
 * Runs ScanFolder over small trees built in a scratch folder and checks three results against each
 * other: the returned number of archives given to the writer, the global RunCounters, and the
 * captions and report lines collected by the window. Archives are really rewritten, so the tests
 * read the comment back from disk. The counters, the stop flag and the comment text are globals
 * shared with the walk, which is why the fixture sets them before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "file_system.h"
#include "folder_walk.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

namespace {

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temp folder lies inside the scratch folder but beside the trees that are walked, so
    // working copies are not met as entries.
    MakeFolders(scratch / "tmp");
    UseTempFolder(scratch / "tmp" + platform::PathSeparator());
    RunCounters = TRunCounters{};
    StopRequested = false;
    CommentText = "yorum";
  }
  // The flag is global, and a stop left set would end the walks of later tests in the same
  // program.
  void TearDown() override { StopRequested = false; }

  void Archive(const std::string& relative) {
    MakeFoldersFor(relative);
    // The relative path is stored as the content, so archives of one tree differ from each other.
    WriteFileBytes(scratch / relative, StoredZip({{"a.txt", relative}}));
  }
  void File(const std::string& relative) {
    MakeFoldersFor(relative);
    WriteFileBytes(scratch / relative, "metin");
  }
  void MakeFoldersFor(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    // A name without a slash needs no folder. Without this check, substr would return the whole
    // name and a folder would be created where the file belongs.
    if (slash != std::string::npos) MakeFolders(scratch / relative.substr(0, slash));
  }
  bool Stamped(const std::string& relative) {
    const std::string bytes = ReadFileBytes(scratch / relative);
    return ArchiveCommentOf(bytes) == CommentText;
  }
  std::vector<std::string> SortedCaptions() const {
    // Sorts a copy, since the order in which a folder lists its entries is not fixed; the window
    // keeps the real order.
    std::vector<std::string> captions = window.pathCaptions;
    std::sort(captions.begin(), captions.end());
    return captions;
  }

  ScratchFolder scratch;
  RecordingWindow window;
};

}  // namespace

// No dot is required, so "zip" and "gzip" match too. The dotless ı does not count as an i.
TEST(IsZipName, LooksAtTheLastThreeLettersInAnyCase) {
  const struct {
    const char* name;
    bool matches;
  } kCases[] = {{"a.zip", true},  {"a.ZIP", true},   {"Yedek.Zip", true}, {"zip", true},
                {"gzip", true},   {"notazip", true}, {".zip", true},      {"arsiv.zip.bak", false},
                {"zi", false},    {"ip", false},     {"readme", false},   {"", false},
                {"a.zıp", false}, {"a.zi p", false}};
  for (const auto& c : kCases) EXPECT_EQ(IsZipName(c.name), c.matches) << c.name;
}

TEST_F(WalkTest, TheExampleTreeWithoutClosingSeparator) {
  Archive("Arsiv/a.zip");
  Archive("Arsiv/Alt/b.ZIP");
  File("Arsiv/Alt/c.txt");

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 2);
  // Only Alt counts: the chosen folder itself is not a subfolder. FileCount includes c.txt, which
  // is no archive.
  EXPECT_EQ(RunCounters.SubfolderCount, 1);
  EXPECT_EQ(RunCounters.FileCount, 3);
  const std::vector<std::string> expected{scratch / "Arsiv/Alt/b.ZIP", scratch / "Arsiv/a.zip"};
  EXPECT_EQ(SortedCaptions(), expected);
  EXPECT_TRUE(Stamped("Arsiv/a.zip"));
  EXPECT_TRUE(Stamped("Arsiv/Alt/b.ZIP"));
  EXPECT_TRUE(window.report.empty());
}

TEST_F(WalkTest, AClosingSeparatorListsTheEntriesAndCountsEveryFolderAmongThem) {
  Archive("Kok/Arsiv/a.zip");
  Archive("Kok/Arsiv/Alt/b.zip");
  EXPECT_EQ(ScanFolder(scratch / "Kok/", window), 2);
  // With the closing separator Arsiv is itself an entry, so it counts along with Alt.
  EXPECT_EQ(RunCounters.SubfolderCount, 2);
  EXPECT_EQ(RunCounters.FileCount, 2);
}

TEST_F(WalkTest, FoldersBeginningWithADotArePassedOverWithAllTheyHold) {
  Archive("Arsiv/.git/a.zip");
  // The dot rule holds for folders only: a file named ".zip" is still stamped.
  Archive("Arsiv/.zip");
  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 1);
  EXPECT_EQ(RunCounters.SubfolderCount, 0);
  EXPECT_EQ(RunCounters.FileCount, 1);
  EXPECT_FALSE(Stamped("Arsiv/.git/a.zip"));
  EXPECT_TRUE(Stamped("Arsiv/.zip"));
}

TEST_F(WalkTest, NamesDecideWhatGoesToTheWriterNotContents) {
  Archive("Arsiv/arsiv.zip/ic.zip");  // a folder named like an archive
  File("Arsiv/readme");
  File("Arsiv/zi");
  File("Arsiv/notazip");  // a ZIP name but no archive: the writer reports it
  Archive("Arsiv/arsiv.zip.bak");
  MakeFolders(scratch / "Arsiv/Bos");

  // The two are ic.zip and notazip. An archive that the writer fails on is part of the returned
  // number as well.
  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 2);
  EXPECT_EQ(RunCounters.SubfolderCount, 2);
  EXPECT_EQ(RunCounters.FileCount, 5);
  EXPECT_TRUE(Stamped("Arsiv/arsiv.zip/ic.zip"));
  EXPECT_FALSE(Stamped("Arsiv/arsiv.zip.bak"));
  EXPECT_EQ(window.report,
            std::vector<std::string>{report_text::Failed(scratch / "Arsiv/notazip")});
}

TEST_F(WalkTest, AChosenFolderWhoseNameBeginsWithADotIsPassedOver) {
  Archive(".gizli/a.zip");
  EXPECT_EQ(ScanFolder(scratch / ".gizli", window), 0);
  EXPECT_EQ(RunCounters.SubfolderCount, 0);
  EXPECT_EQ(RunCounters.FileCount, 0);
}

TEST_F(WalkTest, AnEmptyInputYieldsZeroAndNoLine) {
  EXPECT_EQ(ScanFolder("", window), 0);
  EXPECT_EQ(RunCounters.FileCount, 0);
  // An empty input is not treated as a folder that could not be listed.
  EXPECT_EQ(RunCounters.UnlistedFolderCount, 0);
  EXPECT_TRUE(window.report.empty());
}

TEST_F(WalkTest, AFolderThatCannotBeListedHasItsOwnLine) {
  const std::string missing = scratch / "yok";
  const std::string missingContents = missing + platform::PathSeparator();
  EXPECT_EQ(ScanFolder(missing, window), 0);
  EXPECT_EQ(ScanFolder(missingContents, window), 0);
  EXPECT_EQ(RunCounters.FileCount, 0);
  EXPECT_EQ(RunCounters.UnlistedFolderCount, 2);
  // Each line names the path as it was given, with or without the closing separator.
  EXPECT_EQ(window.report,
            (std::vector<std::string>{report_text::FailedWithCode(missing, 2),
                                      report_text::FailedWithCode(missingContents, 2)}));
}

TEST_F(WalkTest, AStopDuringACopyFinishesThatArchiveAndHandlesNoFurtherEntry) {
  for (const char* name : {"Arsiv/a.zip", "Arsiv/b.zip", "Arsiv/Alt/c.zip", "Arsiv/Alt/d.zip",
                           "Arsiv/Alt/Derin/e.zip"}) {
    Archive(name);
  }
  // The stop arrives while the first archive is being copied, the moment at which the window is
  // served.
  window.onProcess = [](RecordingWindow&) { StopRequested = true; };

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 1);
  ASSERT_EQ(window.pathCaptions.size(), 1u);
  // Which archive comes first depends on the listing order, so the expected counts are derived
  // from its path.
  const std::string stamped = window.pathCaptions.front();
  EXPECT_EQ(ArchiveCommentOf(ReadFileBytes(stamped)), "yorum");
  // Each level that was being walked still counts its folder on the way out.
  const std::size_t depth = std::count(stamped.begin() + static_cast<long>(scratch.path().size()),
                                       stamped.end(), platform::PathSeparator()) -
                            2;
  // Below the scratch folder, /Arsiv/a.zip has 2 separators and gives 0, while
  // /Arsiv/Alt/Derin/e.zip has 4 and gives 2, for Alt and Derin.
  EXPECT_EQ(RunCounters.SubfolderCount, static_cast<std::int32_t>(depth));
  EXPECT_EQ(RunCounters.FileCount, 1);
}

TEST_F(WalkTest, AStopSetBeforeTheWalkHandlesNothing) {
  Archive("Arsiv/a.zip");
  // The walk does not clear the flag when it starts, so whoever begins a new run has to do it.
  StopRequested = true;
  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 0);
  EXPECT_FALSE(Stamped("Arsiv/a.zip"));
}
