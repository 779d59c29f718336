/*
 * Runs AddZipComment on archives written to disk and checks what it leaves behind: the bytes, the
 * return value, the Report lines and the count of commented archives. An archive that cannot take
 * the comment still gives 0 and keeps its bytes, whereas a missing archive, or one that changes
 * during the copy, gives an error number and no Report line. The window's callback lets a test
 * look at the disk, or alter it, in the middle of a copy.
 */
#include <gtest/gtest.h>

#include "archive_outcomes.h"
#include "file_system.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "temp_names.h"
#include "zip_comment_writer.h"
#include "zip_fixture.h"

namespace {

class WriterTest : public ::testing::Test {
 protected:
  // The folder is made before the writer is pointed at it, and the path is handed over with its
  // trailing separator. The counters are global and would otherwise carry over from the previous
  // test.
  void SetUp() override {
    MakeFolders(tempFolder);
    UseTempFolder(tempFolder + platform::PathSeparator());
    RunCounters = TRunCounters{};
  }

  // Runs after every test, so a copy left behind on a refusal or an error fails the test too. A
  // test that plants a temporary file must remove it itself.
  void TearDown() override { EXPECT_TRUE(TempFilesIn(tempFolder).empty()); }

  // Writes the archive afresh before each call, so the cases of a loop do not build on each
  // other's result.
  std::int32_t Stamp(const std::string& content, const std::string& comment) {
    WriteFileBytes(archive, content);
    return AddZipComment(archive, comment, window);
  }

  ScratchFolder scratch;
  // Built from scratch, as is the archive path, so both must stay declared after it: members are
  // initialised in order of declaration.
  std::string tempFolder = scratch / "tmp";
  std::string archive = scratch / "arsiv.zip";
  RecordingWindow window;
};

struct ContentCase {
  const char* name;
  std::string content;
  ArchiveOutcome outcome;
};

// The two zeros look like the comment length that closes an end record, but no signature stands
// before them.
std::string EndsInTwoZerosWithoutRecord() { return std::string(300, 'x') + std::string(2, '\0'); }

std::string EmptyArchive() { return StoredZip({}); }  // the end record alone, 22 bytes

}  // namespace

// The sizes move the 22-byte end record across a block border. At one block and 1 byte its length
// field is split between the blocks, at 21 extra bytes only its first byte lies in the first
// block, and at 22 it lies wholly in the second.
TEST_F(WriterTest, PlacesTheCommentOnlyBehindAnEndRecordWithoutOne) {
  const std::uint32_t block = kCopyBlockSize;
  const ContentCase kCases[] = {
      {"small archive", StoredZip({{"a.txt", "merhaba"}}), ArchiveOutcome::Commented},
      {"end record alone", EmptyArchive(), ArchiveOutcome::Commented},
      {"exactly one block", StoredZipOfSize(block), ArchiveOutcome::Commented},
      {"one block and one byte", StoredZipOfSize(block + 1), ArchiveOutcome::Commented},
      {"one block and 21 bytes", StoredZipOfSize(block + 21), ArchiveOutcome::Commented},
      {"one block and 22 bytes", StoredZipOfSize(block + 22), ArchiveOutcome::Commented},
      {"three blocks less one byte", StoredZipOfSize(3 * block - 1), ArchiveOutcome::Commented},
      {"three blocks", StoredZipOfSize(3 * block), ArchiveOutcome::Commented},
      {"archive with a comment", StoredZip({{"a.txt", "x"}}, "eski yorum"),
       ArchiveOutcome::AlreadyCommented},
      {"empty file", "", ArchiveOutcome::NoEndRecord},
      {"one zero byte", std::string(1, '\0'), ArchiveOutcome::NoEndRecord},
      {"two zero bytes", std::string(2, '\0'), ArchiveOutcome::NoEndRecord},
      {"two zeros but no end record", EndsInTwoZerosWithoutRecord(), ArchiveOutcome::NoEndRecord},
      {"record signature too early", StoredZip({}) + std::string(2, '\0'), ArchiveOutcome::Padded},
  };
  const std::string comment(300, 'c');
  for (const ContentCase& c : kCases) {
    SCOPED_TRACE(c.name);
    RunCounters = TRunCounters{};
    window.report.clear();
    // A refusal is not an error: the return value is 0 for every case, and only the Report, the
    // counter and the bytes tell them apart.
    ASSERT_EQ(Stamp(c.content, comment), 0);
    const bool receivesComment = c.outcome == ArchiveOutcome::Commented;
    const std::string expected = receivesComment ? WithComment(c.content, comment) : c.content;
    EXPECT_EQ(ReadFileBytes(archive), expected);
    EXPECT_EQ(RunCounters.CommentedCount, receivesComment ? 1 : 0);
    const std::string line = report_text::LineOf(c.outcome, archive);
    EXPECT_EQ(window.report,
              line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});
  }
}

// 300 is 0x012C, so 2C is written first and 01 second. 65535 fills both bytes and is the longest
// comment the field can state.
TEST_F(WriterTest, WritesTheLengthLittleEndianBeforeTheCommentBytes) {
  const std::string content = StoredZip({{"a.txt", "x"}});
  const struct {
    std::size_t length;
    unsigned char low, high;
  } kCases[] = {{300, 0x2C, 0x01}, {255, 0xFF, 0x00}, {1, 0x01, 0x00}, {65535, 0xFF, 0xFF}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("comment of " + std::to_string(c.length) + " bytes");
    // A byte outside ASCII shows that the comment is written as given, without conversion.
    const std::string comment(c.length, '\xE7');
    ASSERT_EQ(Stamp(content, comment), 0);
    const std::string after = ReadFileBytes(archive);
    ASSERT_EQ(after.size(), content.size() + c.length);
    // The last two bytes of a record without a comment are its length field, the only old bytes
    // that may change.
    EXPECT_EQ(after.substr(0, content.size() - 2), content.substr(0, content.size() - 2));
    EXPECT_EQ(static_cast<unsigned char>(after[content.size() - 2]), c.low);
    EXPECT_EQ(static_cast<unsigned char>(after[content.size() - 1]), c.high);
    EXPECT_EQ(after.substr(content.size()), comment);
  }
}

// The length field already says 0, so the result equals the input, yet the archive counts as
// commented.
TEST_F(WriterTest, AnEmptyCommentLeavesTheBytesAndStillCounts) {
  const std::string content = StoredZip({{"a.txt", "x"}});
  ASSERT_EQ(Stamp(content, ""), 0);
  EXPECT_EQ(ReadFileBytes(archive), content);
  EXPECT_EQ(RunCounters.CommentedCount, 1);
  EXPECT_TRUE(window.report.empty());
}

// 65536 needs a seventeenth bit. Cut to two bytes it would read as 0, leaving the comment as stray
// bytes behind the record.
TEST_F(WriterTest, ACommentTooLongForTheLengthFieldIsNeverWritten) {
  const std::string content = StoredZip({{"a.txt", "x"}});
  ASSERT_EQ(Stamp(content, std::string(65536, 'a')), 0);
  EXPECT_EQ(ReadFileBytes(archive), content);
  EXPECT_EQ(RunCounters.CommentedCount, 0);
  EXPECT_EQ(window.report.size(), 1u);
}

TEST_F(WriterTest, AMissingArchiveGivesFileNotFoundAndLeavesNothing) {
  // The path must not come into being through the attempt to open it.
  EXPECT_EQ(AddZipComment(scratch / "yok.zip", "c", window), platform::kErrorFileNotFound);
  EXPECT_FALSE(PathExists(scratch / "yok.zip"));
  EXPECT_TRUE(window.report.empty());
  EXPECT_EQ(RunCounters.CommentedCount, 0);
}

TEST_F(WriterTest, ProcessesPendingMessagesOncePerBlockRead) {
  const struct {
    const char* name;
    std::string content;
    int processings;
    bool copied;
  } kCases[] = {
      // The comment ends the copy with the last block; the sync before the
      // commit serves the window at least once more.
      {"three blocks, commented", StoredZipOfSize(3 * kCopyBlockSize), 3 + 1, true},
      {"a block and a byte, commented", StoredZipOfSize(kCopyBlockSize + 1), 2 + 1, true},
      // An archive that receives no comment is not copied: served once.
      {"three blocks, not commentable", std::string(3 * kCopyBlockSize, 'x'), 1, false},
      {"empty file", "", 1, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    window.processings = 0;
    ASSERT_EQ(Stamp(c.content, "yorum"), 0);
    // How often the sync serves the window depends on how long it takes, so a copied archive gets
    // a lower bound and an uncopied one an exact count.
    if (c.copied) {
      EXPECT_GE(window.processings, c.processings);
    } else {
      EXPECT_EQ(window.processings, c.processings);
    }
  }
}

TEST_F(WriterTest, TwoCallsInTheSameMillisecondBothSucceed) {
  // The fixed seed keeps the drawn names the same from run to run, and it is set once, ahead of
  // both calls.
  UseTempFolder(tempFolder + platform::PathSeparator(), 12345);
  const std::string content = StoredZip({{"a.txt", "x"}});
  WriteFileBytes(archive, content);
  const std::string second = scratch / "ikinci.zip";
  WriteFileBytes(second, content);
  ASSERT_EQ(AddZipComment(archive, "c", window), 0);
  ASSERT_EQ(AddZipComment(second, "c", window), 0);
  EXPECT_EQ(RunCounters.CommentedCount, 2);
}

TEST_F(WriterTest, ATakenTemporaryNameIsPassedOverAndNeverOpened) {
  const std::uint32_t seed = 777;
  // A second generator with the same seed foretells the first name the writer would draw, so the
  // file is planted exactly there.
  const std::string taken = JoinPath(tempFolder, TempNameGenerator(seed).NextName());
  WriteFileBytes(taken, "başkasının");
  UseTempFolder(tempFolder + platform::PathSeparator(), seed);

  ASSERT_EQ(Stamp(StoredZip({{"a.txt", "x"}}), "c"), 0);

  EXPECT_EQ(RunCounters.CommentedCount, 1);
  EXPECT_EQ(ReadFileBytes(taken), "başkasının");
  // Removed by hand, as TearDown accepts no temporary file in the folder.
  EXPECT_EQ(platform::RemoveFile(taken), platform::kErrorSuccess);
}

TEST_F(WriterTest, AnyNamedCopyDuringTheCopyHasTheTemporaryFolderForm) {
  // On Windows the copy lives in the temporary folder under a hexadecimal
  // name; on POSIX it has no name at all until it takes the archive's place.
  std::vector<std::string> seen;
  window.onProcess = [&](RecordingWindow& w) {
    if (w.processings > 2) return;  // past the two blocks: the commit names the copy
    // The prefix makes a copy found next to the archive fail the form checks below, since its
    // first letter is no upper-case hex digit. If no copy has a name during the copying, the list
    // stays empty and nothing is checked.
    for (const std::string& name : TempFilesIn(scratch.path())) seen.push_back("beside: " + name);
    for (const std::string& name : TempFilesIn(tempFolder)) seen.push_back(name);
  };
  ASSERT_EQ(Stamp(StoredZipOfSize(2 * kCopyBlockSize), "c"), 0);
  for (const std::string& name : seen) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(name.size() == 14 || name.size() == 15);  // 4 or 5 digits + suffix
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), name.size() - 10);
  }
}

TEST_F(WriterTest, AnArchiveChangedDuringItsCopyKeepsTheChange) {
  // Two blocks leave copying still to be done when the first serving of the window appends to the
  // archive.
  const std::string content = StoredZipOfSize(2 * kCopyBlockSize);
  WriteFileBytes(archive, content);
  window.onProcess = [&](RecordingWindow& w) {
    if (w.processings == 1) WriteFileBytes(archive, content + "eklenen");
  };

  // The call has to give up its copy: putting it in place would lose the appended bytes.
  EXPECT_EQ(AddZipComment(archive, "yorum", window), platform::kErrorSharingViolation);

  EXPECT_EQ(ReadFileBytes(archive), content + "eklenen");
  EXPECT_EQ(RunCounters.CommentedCount, 0);
  EXPECT_TRUE(window.report.empty());
}
