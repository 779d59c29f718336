/*
 * Drives whole runs through Button4Click over real archives in a scratch folder, and compares the
 * report, the counts and the archives' bytes. The fixture sets the folder in a global and the
 * comment in a recording window that stands in for the form. The window's caption decides what a
 * click does: "Başla" starts a run, "Dur" only asks for a stop. While a run works it calls the
 * window's onProcess, and there the tests look at the running state or click again.
 */
#include <gtest/gtest.h>

#include "batch_run.h"
#include "comment_text.h"
#include "file_system.h"
#include "maker_addresses.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_comment_writer.h"
#include "zip_fixture.h"

namespace {

using Lines = std::vector<std::string>;

using report_text::kStopped;
using report_text::Summary;

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary folder lies beside Arsiv, not in it, so the walk over the chosen folder does
    // not meet the temporary copies.
    MakeFolders(scratch / "tmp");
    UseTempFolder(scratch / "tmp" + platform::PathSeparator());
    MakeFolders(scratch / "Arsiv");
    ChosenFolder = scratch / "Arsiv";
    window.pathCaption = ChosenFolder;
    window.commentBox = "Yedek";
    // StopRequested is a global and would carry a request over from an earlier test.
    StopRequested = false;
  }

  std::string Put(const std::string& relative, const std::string& bytes) {
    const std::size_t slash = relative.rfind('/');
    if (slash != std::string::npos) MakeFolders(scratch / relative.substr(0, slash));
    WriteFileBytes(scratch / relative, bytes);
    return scratch / relative;
  }

  // Composed by the program's own function: tests that use it check where the comment goes, while
  // the test of the box text checks its bytes.
  std::string Comment() const { return ComposeCommentText(window.commentBox).bytes; }

  ScratchFolder scratch;
  RecordingWindow window;
};

}  // namespace

TEST_F(RunTest, ARunStampsTheTreeAndEndsWithTheSummaryBackInTheIdleState) {
  const std::string fresh = StoredZip({{"a.txt", "x"}});
  const std::string a = Put("Arsiv/a.zip", fresh);
  const std::string b = Put("Arsiv/Alt/b.ZIP", fresh);
  // This archive has a comment already, so the run leaves it alone and counts it as the one
  // failure.
  const std::string old = Put("Arsiv/Alt/eski.zip", StoredZip({{"a.txt", "x"}}, "eski"));
  Put("Arsiv/Alt/c.txt", "metin");
  window.report = {"önceki rapor"};
  bool runningStateSeen = false;
  // The running state can be seen only from inside the run, since the idle state is back when
  // Button4Click returns.
  window.onProcess = [&](RecordingWindow& w) {
    runningStateSeen = w.caption == "Dur" && !w.controlsEnabled;
  };

  const ClickResult result = Button4Click(window);

  EXPECT_EQ(result.outcome, ClickOutcome::RunFinished);
  EXPECT_EQ(result.zipFileCount, 3);
  EXPECT_EQ(result.failureCount, 1);
  EXPECT_FALSE(result.stopped);
  EXPECT_TRUE(runningStateSeen);
  Lines expected{report_text::Failed(old)};
  // One failure, four files with c.txt among them, three archives (the ending .ZIP counts too) and
  // two comments placed.
  for (const std::string& line : Summary(1, 4, 3, 2)) expected.push_back(line);
  EXPECT_EQ(window.report, expected);
  EXPECT_EQ(window.reportClears, 1);
  EXPECT_EQ(ReadFileBytes(a), WithComment(fresh, Comment()));
  EXPECT_EQ(ReadFileBytes(b), WithComment(fresh, Comment()));
  EXPECT_EQ(window.caption, "Başla");
  EXPECT_TRUE(window.controlsEnabled);
  EXPECT_EQ(window.pathCaption, ChosenFolder);
  EXPECT_FALSE(StopRequested);
}

TEST_F(RunTest, TheCommentIsTheBoxTextTwoLineBreaksAndTheTrailer) {
  const std::string fresh = StoredZip({{"a.txt", "x"}});
  const struct {
    const char* box;
    // The box holds UTF-8 and the archive gets one byte a letter: ı becomes FD, as in the Turkish
    // Windows code page. An empty box still gives the line breaks and the trailer.
    std::string bytes;
  } kCases[] = {{"", ""}, {"satır 1\r\nsatır 2", "sat\xFDr 1\r\nsat\xFDr 2"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("box: ") + c.box);
    // Written afresh for each case, because an archive that has a comment would be passed over.
    const std::string a = Put("Arsiv/a.zip", fresh);
    window.commentBox = c.box;
    Button4Click(window);
    EXPECT_EQ(ReadFileBytes(a), WithComment(fresh, c.bytes + "\r\n\r\n" + CommentTrailer()));
    EXPECT_EQ(CommentText, c.bytes + "\r\n\r\n" + CommentTrailer());
  }
}

TEST_F(RunTest, ASecondRunFindsEveryArchiveCommentedAlready) {
  Put("Arsiv/a.zip", StoredZip({{"a.txt", "x"}}));
  Put("Arsiv/b.zip", StoredZip({{"b.txt", "y"}}));
  Button4Click(window);
  const ClickResult second = Button4Click(window);
  EXPECT_EQ(second.failureCount, 2);
  // Two lines for the two archives refused and four of the summary; the first run's report is
  // gone.
  ASSERT_EQ(window.report.size(), 6u);
  EXPECT_EQ(window.report.back(), report_text::CommentedCount(2, 0));
}

TEST_F(RunTest, StopClicksDuringACopyAddTheirLinesAndTheRunEndsWithTheFullSummary) {
  // Three blocks make the copy call the window more than once, so that a click can fall in the
  // middle of it.
  const std::string big = StoredZipOfSize(3 * kCopyBlockSize);
  const std::string a = Put("Arsiv/a.zip", big);
  Put("Arsiv/b.zip", big);
  Put("Arsiv/c.zip", big);
  int clicks = 0;
  window.onProcess = [&](RecordingWindow& w) {
    // The click enters Button4Click again from within the run. Two clicks are let through, and
    // each adds its own stop line and empty line.
    if (clicks < 2 && w.processings >= 2) {
      ++clicks;
      EXPECT_EQ(Button4Click(w).outcome, ClickOutcome::StopRequested);
    }
  };

  const ClickResult result = Button4Click(window);

  EXPECT_TRUE(result.stopped);
  // The archive in work is finished before the run ends; the other two are not begun.
  EXPECT_EQ(result.zipFileCount, 1);
  Lines expected{kStopped, "", kStopped, ""};
  for (const std::string& line : Summary(0, 1, 1, 1)) expected.push_back(line);
  EXPECT_EQ(window.report, expected);
  // The order of the folder's files is left open, so the first path shown tells which archive was
  // stamped.
  EXPECT_EQ(ArchiveCommentOf(ReadFileBytes(window.pathCaptions.front())), Comment());
  EXPECT_FALSE(StopRequested);
  EXPECT_EQ(window.caption, "Başla");
}

TEST_F(RunTest, AClickOnDurOnlyRequestsTheStop) {
  window.caption = "Dur";
  const ClickResult result = Button4Click(window);
  EXPECT_EQ(result.outcome, ClickOutcome::StopRequested);
  EXPECT_TRUE(StopRequested);
  EXPECT_EQ(window.report, report_text::StopLines());
  EXPECT_EQ(window.caption, "Dur");
  // No run follows that would clear the request.
  StopRequested = false;
}

TEST_F(RunTest, ARefusedCommentTouchesNothing) {
  const std::string fresh = StoredZip({{"a.txt", "x"}});
  const std::string a = Put("Arsiv/a.zip", fresh);
  window.report = {"önceki rapor"};
  window.commentBox = std::string(70000, 'a');

  const ClickResult result = Button4Click(window);

  EXPECT_EQ(result.outcome, ClickOutcome::CommentRefused);
  // The 4 bytes are the two line breaks between the text and the trailer. The limit of 65535 comes
  // from the two-byte length field of a ZIP comment.
  const std::size_t composed = 70000 + 4 + CommentTrailer().size();
  EXPECT_EQ(result.message, "Yorum çok uzun: " + std::to_string(composed) +
                                " bayt. Bir ZIP yorumu en fazla 65535 bayt olabilir.");
  // The refusal comes before the report is cleared and before any archive is looked at.
  EXPECT_EQ(window.report, Lines{"önceki rapor"});
  EXPECT_EQ(window.caption, "Başla");
  EXPECT_TRUE(window.pathCaptions.empty());
  EXPECT_EQ(ReadFileBytes(a), fresh);
}
