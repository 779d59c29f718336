// What the writer decides for each mode from the end record it found.
#include <gtest/gtest.h>

#include <string>

#include "comment_plan.h"

namespace {

// Builds an end record at byte 1000 with only its lengths set. The bytes of the old comment keep
// their default even for a commentLength of 7, so a test that compares old and new text has to
// fill record.comment itself.
ZipEndRecord Record(std::uint32_t commentLength, std::uint64_t paddingLength = 0) {
  ZipEndRecord record;
  record.found = true;
  record.offset = 1000;
  record.commentLength = commentLength;
  record.paddingLength = paddingLength;
  return record;
}

// A record behind which another signature begins: readers disagree on it.
ZipEndRecord Shadowed(std::uint32_t commentLength) {
  ZipEndRecord record = Record(commentLength);
  record.laterSignature = true;
  return record;
}

// A record whose own fields end in the signature's first half: a comment
// length field of 05 06 completes it.
ZipEndRecord FieldsEndingInPK() {
  ZipEndRecord record = Record(0);
  // The record has 16 bytes between its signature and the comment length, so indexes 14 and 15 lie
  // directly before the length. A comment of 0x0605 bytes stores its length low byte first, as 05
  // 06, and the four bytes then read P K 05 06.
  record.fields[14] = 'P';
  record.fields[15] = 'K';
  return record;
}

// kRows copies these strings while the program starts, and globals of one source file are
// initialised in the order they are defined. They therefore have to stay above the table.
const std::string kSignature("PK\x05\x06", 4);

const std::string kComment = "yeni";
// The new ending is the two-byte length, low byte first, and then the text: "yeni" has 4 bytes,
// which gives 04 00. The size 2 is passed because a plain C string would end before the zero byte.
const std::string kTail = std::string("\x04\x00", 2) + kComment;
const std::string kNoComment(2, '\0');

struct Row {
  const char* name;
  CommentMode mode;
  ZipEndRecord record;
  std::string comment;
  ArchiveOutcome outcome;
  // Refused rows leave it empty. Should such a plan change bytes after all, its tail would hold at
  // least the two length bytes and fail the comparison.
  std::string tail = {};  // when the bytes change
};

// Googletest finds this by the namespace of Row, so it has to stay beside the type. Without it a
// failing row would be shown as raw bytes instead of its name.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// One byte more than the two-byte length field can express.
const std::string kTooLong(65536, 'u');

// Padding stops adding and stripping, while replacing drops it. The last rows cover signatures
// that arise only from the new bytes: a comment of 0x4B50 bytes has the length bytes 50 4B, which
// are "PK", so a text starting with 05 06 completes a second signature across the border between
// length and comment.
const Row kRows[] = {
    {"add_without_comment", CommentMode::AddWhereNone, Record(0), kComment,
     ArchiveOutcome::Commented, kTail},
    {"add_empty_comment", CommentMode::AddWhereNone, Record(0), "", ArchiveOutcome::Commented,
     kNoComment},
    {"add_over_comment", CommentMode::AddWhereNone, Record(7), kComment,
     ArchiveOutcome::AlreadyCommented},
    {"add_padded", CommentMode::AddWhereNone, Record(0, 9000), kComment, ArchiveOutcome::Padded},
    {"add_no_record", CommentMode::AddWhereNone, ZipEndRecord{}, kComment,
     ArchiveOutcome::NoEndRecord},
    {"add_too_long", CommentMode::AddWhereNone, Record(0), kTooLong,
     ArchiveOutcome::CommentTooLong},
    {"replace_without_comment", CommentMode::Replace, Record(0), kComment,
     ArchiveOutcome::Commented, kTail},
    {"replace_over_comment", CommentMode::Replace, Record(7), kComment, ArchiveOutcome::Commented,
     kTail},
    {"replace_padded", CommentMode::Replace, Record(0, 9000), kComment, ArchiveOutcome::Commented,
     kTail},
    {"replace_padded_with_comment", CommentMode::Replace, Record(7, 9000), kComment,
     ArchiveOutcome::Commented, kTail},
    {"replace_no_record", CommentMode::Replace, ZipEndRecord{}, kComment,
     ArchiveOutcome::NoEndRecord},
    {"replace_too_long", CommentMode::Replace, Record(7), kTooLong, ArchiveOutcome::CommentTooLong},
    {"strip_comment", CommentMode::Strip, Record(7), "", ArchiveOutcome::Stripped, kNoComment},
    {"strip_without_comment", CommentMode::Strip, Record(0), "", ArchiveOutcome::NothingToStrip},
    {"strip_padded", CommentMode::Strip, Record(7, 9000), "", ArchiveOutcome::Padded},
    {"strip_no_record", CommentMode::Strip, ZipEndRecord{}, "", ArchiveOutcome::NoEndRecord},
    {"replace_with_signature_behind", CommentMode::Replace, Shadowed(30), kComment,
     ArchiveOutcome::TwoEndRecords},
    {"strip_with_signature_behind", CommentMode::Strip, Shadowed(30), "",
     ArchiveOutcome::TwoEndRecords},
    {"strip_nothing_with_signature_behind", CommentMode::Strip, Shadowed(0), "",
     ArchiveOutcome::TwoEndRecords},
    {"add_comment_holding_signature", CommentMode::AddWhereNone, Record(0), "a" + kSignature,
     ArchiveOutcome::TwoEndRecords},
    {"replace_comment_holding_signature", CommentMode::Replace, Record(7), kSignature + "z",
     ArchiveOutcome::TwoEndRecords},
    {"replace_length_field_starting_signature", CommentMode::Replace, Record(7),
     std::string("\x05\x06", 2) + std::string(0x4B50 - 2, 'k'), ArchiveOutcome::TwoEndRecords},
    {"add_comment_completing_signature_of_fields", CommentMode::AddWhereNone, FieldsEndingInPK(),
     std::string(0x0605, 'x'), ArchiveOutcome::TwoEndRecords},
};

class CommentPlanTest : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(CommentPlanTest, KeepsTheArchiveUpToItsLengthFieldAndWritesTheNewEnding) {
  const Row& row = GetParam();
  const CommentPlan plan = PlanComment(row.record, row.mode, row.comment);
  EXPECT_EQ(plan.outcome, row.outcome);
  if (!plan.ChangesBytes()) return;
  // The 4 signature bytes and 16 bytes of fields stay, here up to byte 1020. The tail starts at
  // the length field, so old comment and padding both fall away.
  EXPECT_EQ(plan.keptLength, row.record.offset + 20);
  EXPECT_EQ(plan.tail, row.tail);
}

// Replacing a comment by the same bytes changes nothing, unless padding goes.
TEST(CommentPlanSameBytesTest, RewritesOnlyWhatWouldChange) {
  struct Case {
    const char* name;
    std::string old;
    std::uint64_t padding;
    std::string comment;
    bool rewrites;
  };
  const Case cases[] = {
      {"same comment", kComment, 0, kComment, false},
      {"same comment, padded", kComment, 9000, kComment, true},
      {"other comment", "eski", 0, kComment, true},
      {"no comment, none given", "", 0, "", false},
  };
  for (const Case& c : cases) {
    // The length is taken from the old text so that the record agrees with itself.
    ZipEndRecord record = Record(static_cast<std::uint32_t>(c.old.size()), c.padding);
    record.comment = c.old;
    const CommentPlan plan = PlanComment(record, CommentMode::Replace, c.comment);
    // The outcome is Commented even when nothing is rewritten, so only ChangesBytes tells whether
    // the archive has to be touched.
    EXPECT_EQ(plan.outcome, ArchiveOutcome::Commented) << c.name;
    EXPECT_EQ(plan.ChangesBytes(), c.rewrites) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CommentPlanTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           // Googletest accepts only letters, digits and underscores here and
                           // needs each name to be unique, which binds the names in kRows.
                           return std::string(info.param.name);
                         });
