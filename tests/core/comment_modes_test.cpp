// The writer in each mode of the run, and the end records it refuses in
// every mode: what each archive becomes, what is counted and reported.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "archive_outcomes.h"
#include "file_system.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_texts.h"
#include "run_modes.h"
#include "scratch_folder.h"
#include "zip_comment_writer.h"
#include "zip_fixture.h"

namespace {

// Calls the writer directly on one archive, without a run around it. Modes and counters are
// globals, so SetUp zeroes the counters and TearDown puts the modes back to their defaults.
class ModesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(tempFolder);
    UseTempFolder(tempFolder + platform::PathSeparator());
    RunCounters = TRunCounters{};
    OutcomeCounters = TOutcomeCounters{};
  }

  void TearDown() override {
    RunModes = TRunModes{};
    // Checked after every test of the fixture: whatever the outcome, no temporary copy may be left
    // behind.
    EXPECT_TRUE(TempFilesIn(tempFolder).empty());
  }

  // Writes the archive anew before the call, so what an earlier call did to it does not count.
  std::int32_t Write(const std::string& content, const std::string& comment = kComment) {
    WriteFileBytes(archive, content);
    return AddZipComment(archive, comment, window);
  }

  // The time in the clock's own ticks, as text: two results are equal only when the times are
  // exactly equal.
  static std::string Modified(const std::string& path) {
    const auto time = std::filesystem::last_write_time(std::filesystem::u8path(path));
    return std::to_string(time.time_since_epoch().count());
  }

  static constexpr const char* kComment = "yeni yorum";
  const std::string plain = StoredZip({{"a.txt", "merhaba"}});
  const std::string commented = StoredZip({{"a.txt", "merhaba"}}, "eski yorum");
  // Must stay ahead of the two paths below, whose initializers use it: members are initialized in
  // the order of their declaration.
  ScratchFolder scratch;
  std::string tempFolder = scratch / "tmp";
  std::string archive = scratch / "arsiv.zip";
  RecordingWindow window;
};

// Fills up to a multiple of 10240 bytes, as bsdtar does when writing to a pipe: 115 bytes get
// 10125 zeros. At least one zero is added, and a size that is already a multiple gets a full
// 10240.
std::string Padded(const std::string& archive) {
  return archive + std::string(10240 - archive.size() % 10240, '\0');
}

// An archive whose own comment ends in the end record of an empty archive:
// taken for an archive without a comment, it would be stamped over its
// comment.
std::string HostileArchive() { return StoredZip({{"a.txt", "x"}}, "yorum" + StoredZip({})); }

// One archive in one mode: its bytes before and after, what the two counters must then show, and
// the outcome that gives the report line and the counter to look at.
struct Row {
  const char* name;
  CommentMode mode;
  std::string before;
  std::string after;
  std::int32_t commented;
  std::int32_t stripped;
  ArchiveOutcome outcome;
};

// Without this, GoogleTest would describe a failing row by its raw bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The rows are made when the tests are registered, before any fixture exists, so the archives are
// built here again instead of being taken from its members.
std::vector<Row> Rows() {
  const std::string plain = StoredZip({{"a.txt", "merhaba"}});
  const std::string commented = StoredZip({{"a.txt", "merhaba"}}, "eski yorum");
  const std::string stamped = WithComment(plain, "yeni yorum");
  // Two records pass the checks. The outer one's comment reaches the end of the file, and the
  // inner one describes an empty directory, which fits anywhere. LocateZipEndRecord then finds
  // nothing, hence NoEndRecord.
  const std::string hostile = HostileArchive();
  // The comment is a copy of the archive's own 22-byte end record. Measured from the copy, the
  // directory would begin 22 bytes too late, inside a central header, so the copy fails the check
  // and the real record is found. The copy's signature still lies behind it, which sets
  // laterSignature and gives TwoEndRecords.
  const std::string ownCopy = StoredZip({{"a.txt", "merhaba"}}, plain.substr(plain.size() - 22));
  const auto add = CommentMode::AddWhereNone;
  const auto replace = CommentMode::Replace;
  const auto strip = CommentMode::Strip;
  // Padding is dropped only by a replacement, whose result equals the stamped archive without
  // zeros; adding and stripping leave a padded archive as it is. The 300 zero bytes are long
  // enough for a record but hold no signature.
  return {
      {"add_without_comment", add, plain, stamped, 1, 0, ArchiveOutcome::Commented},
      {"add_over_a_comment", add, commented, commented, 0, 0, ArchiveOutcome::AlreadyCommented},
      {"add_padded", add, Padded(plain), Padded(plain), 0, 0, ArchiveOutcome::Padded},
      {"add_hostile", add, hostile, hostile, 0, 0, ArchiveOutcome::NoEndRecord},
      {"add_comment_ending_in_a_copy_of_its_record", add, ownCopy, ownCopy, 0, 0,
       ArchiveOutcome::TwoEndRecords},
      {"replace_without_comment", replace, plain, stamped, 1, 0, ArchiveOutcome::Commented},
      {"replace_over_a_comment", replace, commented, stamped, 1, 0, ArchiveOutcome::Commented},
      {"replace_padding", replace, Padded(plain), stamped, 1, 0, ArchiveOutcome::Commented},
      // Readers take the copy in the comment for the record: a new comment
      // would change the entries they list.
      {"replace_comment_ending_in_a_copy_of_its_record", replace, ownCopy, ownCopy, 0, 0,
       ArchiveOutcome::TwoEndRecords},
      {"replace_hostile", replace, hostile, hostile, 0, 0, ArchiveOutcome::NoEndRecord},
      {"replace_no_archive", replace, std::string(300, '\0'), std::string(300, '\0'), 0, 0,
       ArchiveOutcome::NoEndRecord},
      {"strip_comment", strip, commented, plain, 0, 1, ArchiveOutcome::Stripped},
      {"strip_without_comment", strip, plain, plain, 0, 0, ArchiveOutcome::NothingToStrip},
      {"strip_padded", strip, Padded(commented), Padded(commented), 0, 0, ArchiveOutcome::Padded},
      {"strip_hostile", strip, hostile, hostile, 0, 0, ArchiveOutcome::NoEndRecord},
      {"strip_comment_ending_in_a_copy_of_its_record", strip, ownCopy, ownCopy, 0, 0,
       ArchiveOutcome::TwoEndRecords},
  };
}

class ModeRowTest : public ModesFixture, public ::testing::WithParamInterface<Row> {};

}  // namespace

TEST_P(ModeRowTest, GivesTheArchiveWhatItsModeAsks) {
  const Row& row = GetParam();
  RunModes.comment = row.mode;
  // An archive the writer refuses still gives 0: a refusal is an outcome, and error numbers are
  // kept for files that cannot be opened, created or put in place.
  ASSERT_EQ(Write(row.before, row.mode == CommentMode::Strip ? "" : kComment), 0);
  EXPECT_EQ(ReadFileBytes(archive), row.after);
  EXPECT_EQ(RunCounters.CommentedCount, row.commented);
  EXPECT_EQ(OutcomeCounters.StrippedCount, row.stripped);
  const std::string line = report_text::LineOf(row.outcome, archive);
  // Some outcomes have no line of their own; for these the report must stay empty, not hold an
  // empty line.
  EXPECT_EQ(window.report,
            line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});
  // Besides the totals above, the outcome's own counter in the table must have gone up by exactly
  // one.
  EXPECT_EQ(*RowOf(row.outcome).counter, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeRowTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           // The name becomes part of the test's name, so it must be unique among
                           // the rows and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// A second run with the same comment, or one that waited for another run
// over the same tree, finds the archive as it would make it.
TEST_F(ModesFixture, ReplacingACommentByItselfCountsAndLeavesTheArchiveAsItIs) {
  RunModes.comment = CommentMode::Replace;
  const std::string stamped = WithComment(plain, kComment);
  WriteFileBytes(archive, stamped);
  const auto path = std::filesystem::u8path(archive);
  // Set back by a day, so that writing the archive again would show in its time even where the
  // file system keeps times coarsely.
  std::filesystem::last_write_time(path,
                                   std::filesystem::last_write_time(path) - std::chrono::hours(24));
  // Read back from the file and not computed, since the file system may round the time it was
  // given.
  const std::string modified = Modified(archive);
  // Looks while the writer is at work: a copy made and deleted again would not show afterwards.
  window.onProcess = [&](RecordingWindow&) { EXPECT_TRUE(TempFilesIn(tempFolder).empty()); };
  ASSERT_EQ(AddZipComment(archive, kComment, window), 0);
  EXPECT_EQ(ReadFileBytes(archive), stamped);
  EXPECT_EQ(Modified(archive), modified);
  // The archive carries the wanted comment, so it counts as commented though nothing was written.
  EXPECT_EQ(RunCounters.CommentedCount, 1);
  EXPECT_TRUE(window.report.empty());
}

TEST_F(ModesFixture, ADryRunOpensNoCopyAndChangesNothingButCountsAsTheRunWould) {
  for (const CommentMode mode : {CommentMode::AddWhereNone, CommentMode::Replace}) {
    RunModes.comment = mode;
    RunModes.dryRun = true;
    // Both modes run within one test, so SetUp's zeroing does not cover the second; the report and
    // the window's count are cleared below for the same reason.
    RunCounters = TRunCounters{};
    WriteFileBytes(archive, commented);
    const std::string modified = Modified(archive);
    window.onProcess = [&](RecordingWindow&) { EXPECT_TRUE(TempFilesIn(tempFolder).empty()); };
    window.report.clear();
    window.processings = 0;
    ASSERT_EQ(AddZipComment(archive, kComment, window), 0);
    EXPECT_EQ(ReadFileBytes(archive), commented);
    EXPECT_EQ(Modified(archive), modified);
    EXPECT_EQ(window.processings, 1);  // a stop request is still seen
    const bool replaces = mode == CommentMode::Replace;
    // The archive has a comment: replacing would count it and report nothing, adding would pass it
    // over with one line.
    EXPECT_EQ(RunCounters.CommentedCount, replaces ? 1 : 0);
    EXPECT_EQ(window.report.size(), replaces ? 0u : 1u);
  }
}

TEST_F(ModesFixture, ADryRunGivesTheErrorNumberOfTheRealOpen) {
  RunModes.dryRun = true;
  EXPECT_EQ(AddZipComment(scratch / "yok.zip", kComment, window), platform::kErrorFileNotFound);
  MakeFolders(scratch / "klasor.zip");
  // A folder with an archive's name gives the error that Windows gives for opening a folder as a
  // file.
  EXPECT_EQ(AddZipComment(scratch / "klasor.zip", kComment, window), platform::kErrorAccessDenied);
}

TEST_F(ModesFixture, KeepDateGivesTheCopyTheArchivesModificationTime) {
  for (const bool keep : {true, false}) {
    RunModes.comment = CommentMode::Replace;
    RunModes.keepDate = keep;
    // The old comment is put back for each pass. With the new one already in place, replacing
    // would write nothing and the time would stay in both cases.
    WriteFileBytes(archive, commented);
    // 400 days back is far enough from now that the time of a fresh copy cannot be mistaken for
    // it.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(std::filesystem::u8path(archive), old);
    const std::string modified = Modified(archive);
    ASSERT_EQ(AddZipComment(archive, kComment, window), 0);
    EXPECT_EQ(ReadFileBytes(archive), WithComment(plain, kComment));
    // One comparison serves both passes: the time must be the old one with keepDate and must
    // differ without it.
    EXPECT_EQ(Modified(archive) == modified, keep);
  }
}
