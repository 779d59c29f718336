// The Report, byte for byte: every line that a run writes, each outcome of
// an archive with its line, its counter and its share in the exit status.
// The texts the other tests expect (tests/support/report_texts.py and the
// header written from it) are held against the same bytes here.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "archive_outcomes.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_lines.h"
#include "report_texts.h"
#include "text_encoding.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kPath = "Arsiv/alt/eski.zip";

// Brings native text to UTF-8 so it can be compared with the byte literals below. Each line is
// converted on its own, and an empty one stays an entry of the list.
Lines InUtf8(const Lines& native) {
  Lines utf8;
  for (const std::string& line : native) utf8.push_back(NativeToUtf8(line));
  return utf8;
}

struct Text {
  const char* name;
  Lines core;      // what the run writes
  Lines expected;  // what the tests expect
  Lines bytes;     // the Report's own bytes, UTF-8
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name in a
// failure instead of a dump of the struct's bytes.
void PrintTo(const Text& text, std::ostream* out) { *out << text.name; }

// A hex escape in a C++ literal runs on for as long as hex digits follow, so the literals are cut
// where the next letter is one: \x9F followed directly by "ar" would be read as \x9Fa, which fits
// no byte.
std::vector<Text> Texts() {
  return {
      {"failed",
       {OutcomeReportLine(ArchiveOutcome::NoEndRecord, kPath)},
       {report_text::Failed(kPath)},
       {"Arsiv/alt/eski.zip - Ba\xC5\x9F"
        "ar\xC4\xB1s\xC4\xB1z !"}},
      {"failed_with_code",
       {FailedWithCodeLine(kPath, 1920)},
       {report_text::FailedWithCode(kPath, 1920)},
       {"Arsiv/alt/eski.zip - Ba\xC5\x9F"
        "ar\xC4\xB1s\xC4\xB1z ! Hata Kodu : 1920"}},
      {"in_out_error",
       {InOutErrorLine(kPath, "Disk full")},
       {report_text::InOutError(kPath, "Disk full")},
       {"Arsiv/alt/eski.zip - Ba\xC5\x9F"
        "ar\xC4\xB1s\xC4\xB1z ! Disk full"}},
      {"stop",
       StopLines(),
       report_text::StopLines(),
       {"\xC4\xB0\xC5\x9Flem kullan\xC4\xB1"
        "c\xC4\xB1 taraf\xC4\xB1ndan "
        "sonland\xC4\xB1r\xC4\xB1ld\xC4\xB1 !",
        ""}},
      {"summary",
       SummaryLines(12, 345, 67, 8),
       report_text::Summary(12, 345, 67, 8),
       {"", "Bulunan Alt Klas\xC3\xB6r Say\xC4\xB1s\xC4\xB1 : 12",
        "Bulunan Dosya Say\xC4\xB1s\xC4\xB1 : 345",
        "Bulunan 67 adet zip dosyas\xC4\xB1ndan, 8 tanesine yorum eklendi."}},
      {"summary_of_nothing",
       SummaryLines(0, 0, 0, 0),
       report_text::Summary(0, 0, 0, 0),
       {"", "Bulunan Alt Klas\xC3\xB6r Say\xC4\xB1s\xC4\xB1 : 0",
        "Bulunan Dosya Say\xC4\xB1s\xC4\xB1 : 0",
        "Bulunan 0 adet zip dosyas\xC4\xB1ndan, 0 tanesine yorum eklendi."}},
      {"stripped_count",
       {StrippedCountLine(9, 4)},
       {report_text::StrippedCount(9, 4)},
       {"Bulunan 9 adet zip dosyas\xC4\xB1ndan, 4 tanesinin yorumu silindi."}},
  };
}

class ReportTextTest : public ::testing::TestWithParam<Text> {};

// Which line, counter and exit-status share every outcome has.
struct Outcome {
  const char* name;
  ArchiveOutcome outcome;
  Lines line;  // for kPath with the error number 5, UTF-8
  // Points into the global counters, so the test reads the value as it stands after CountOutcome.
  // SetUp assigns over those objects in place, which keeps the address valid.
  const std::int32_t* counter;
  // Whether the archive drops out of the failed files: of three ZIP files a success leaves 2
  // failed, any other outcome leaves 3.
  bool success;
  // Expected value of rewritesArchive in the outcome's table row. NothingToStrip shows that
  // success alone does not imply it.
  bool rewrites;
};

void PrintTo(const Outcome& outcome, std::ostream* out) { *out << outcome.name; }

// Shared by the failures that have no error number to show. ErrorNumber has its own line because
// the number is added at the end.
const Lines kFailedLine{
    "Arsiv/alt/eski.zip - Ba\xC5\x9F"
    "ar\xC4\xB1s\xC4\xB1z !"};

// Rows must stand in the order of kOutcomeTable, because EveryOutcomeIsPinnedHere compares the two
// by index. Commented is counted in RunCounters, the other outcomes in OutcomeCounters.
std::vector<Outcome> Outcomes() {
  const TOutcomeCounters& counts = OutcomeCounters;
  return {
      {"commented", ArchiveOutcome::Commented, {}, &RunCounters.CommentedCount, true, true},
      {"stripped", ArchiveOutcome::Stripped, {}, &counts.StrippedCount, true, true},
      {"nothing_to_strip",
       ArchiveOutcome::NothingToStrip,
       {},
       &counts.NothingToStripCount,
       true,
       false},
      {"already_commented", ArchiveOutcome::AlreadyCommented, kFailedLine,
       &counts.AlreadyCommentedCount, false, false},
      {"no_end_record", ArchiveOutcome::NoEndRecord, kFailedLine, &counts.NoEndRecordCount, false,
       false},
      {"padded", ArchiveOutcome::Padded, kFailedLine, &counts.PaddedCount, false, false},
      {"comment_too_long", ArchiveOutcome::CommentTooLong, kFailedLine, &counts.CommentTooLongCount,
       false, false},
      {"two_end_records", ArchiveOutcome::TwoEndRecords, kFailedLine, &counts.TwoEndRecordsCount,
       false, false},
      {"changed_under_copy", ArchiveOutcome::ChangedUnderCopy, kFailedLine,
       &counts.ChangedUnderCopyCount, false, false},
      {"error_number",
       ArchiveOutcome::ErrorNumber,
       {"Arsiv/alt/eski.zip - Ba\xC5\x9F"
        "ar\xC4\xB1s\xC4\xB1z ! Hata Kodu : 5"},
       &counts.ErrorNumberCount,
       false,
       false},
  };
}

class OutcomeTest : public ::testing::TestWithParam<Outcome> {
 protected:
  // The counters are globals that outlive a test. Without the reset, a count left by an earlier
  // row would break the exact totals expected below.
  void SetUp() override {
    RunCounters = TRunCounters{};
    OutcomeCounters = TOutcomeCounters{};
  }
};

}  // namespace

// Holds both sides against a third, written-out copy. Compared only with each other, the program
// and the tests' texts could change together unnoticed.
TEST_P(ReportTextTest, IsWrittenAndExpectedByteForByte) {
  const Text& text = GetParam();
  EXPECT_EQ(InUtf8(text.core), text.bytes);
  EXPECT_EQ(InUtf8(text.expected), text.bytes);
}

INSTANTIATE_TEST_SUITE_P(Report, ReportTextTest, ::testing::ValuesIn(Texts()),
                         [](const ::testing::TestParamInfo<Text>& info) {
                           // The name becomes part of the test's name, so it may hold only
                           // letters, digits and underscores, and no two rows may share one.
                           return std::string(info.param.name);
                         });

// The line feed ends a line rather than separating two, so the last line has one as well and an
// empty entry still shows as an empty line.
TEST(ReportTextTest, ZelvoraCliEndsEveryLineWithALineFeed) {
  EXPECT_EQ(report_text::Text({"a", "", "b"}), "a\n\nb\n");
}

TEST_P(OutcomeTest, GivesItsLineCountsOnceAndTakesItsShareOfTheExitStatus) {
  const Outcome& row = GetParam();
  RecordingWindow window;
  // The 5 appears only in the line of ErrorNumber; the other rows expect a text without it.
  CountOutcome(row.outcome, kPath, window, 5);
  EXPECT_EQ(InUtf8(window.report), row.line);
  // The tests' texts know the outcomes that tests outside this one expect.
  if (!report_text::Knows(row.outcome)) return;
  const std::string expected = report_text::LineOf(row.outcome, kPath, 5);
  // LineOf answers an outcome that writes nothing with an empty string. That has to become an
  // empty list, since a list holding one empty string would mean a blank line in the Report.
  EXPECT_EQ(InUtf8(expected.empty() ? Lines{} : Lines{expected}), row.line);
  EXPECT_EQ(*row.counter, 1);
  // Three ZIP-named files: this one and two that never reached the writer.
  EXPECT_EQ(FailedZipFileCount(3), row.success ? 2 : 3);
  EXPECT_EQ(RowOf(row.outcome).outcome, row.outcome);
  EXPECT_EQ(RowOf(row.outcome).rewritesArchive, row.rewrites);
}

// A new outcome has its row here.
TEST(OutcomeTableTest, EveryOutcomeIsPinnedHere) {
  const std::vector<Outcome> pinned = Outcomes();
  // Stops the test here on a mismatch, because the loop indexes kOutcomeTable by the size of the
  // pinned list.
  ASSERT_EQ(pinned.size(), std::size(kOutcomeTable));
  for (std::size_t i = 0; i < pinned.size(); ++i) {
    EXPECT_EQ(pinned[i].outcome, kOutcomeTable[i].outcome) << pinned[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, OutcomeTest, ::testing::ValuesIn(Outcomes()),
                         [](const ::testing::TestParamInfo<Outcome>& info) {
                           return std::string(info.param.name);
                         });
