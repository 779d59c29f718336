// Where the end record of an archive lies, over archives in memory: plain,
// with comments, with data in front, in ZIP64 form, padded, damaged and
// hostile. Archives of real ZIP writers are tried in tests/linux.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes_reader.h"
#include "zip_end_record.h"
#include "zip_fixture.h"

namespace {

// Reads a little-endian number from the highest byte down: 2C 01 gives 0x01, then 0x012C, which is
// 300. The cast keeps a byte of 0x80 or more from being sign-extended over the higher bits.
std::uint64_t Field(const std::string& bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The counterpart of Field, lowest byte first. It overwrites in place, so the field must already
// lie within the string.
void SetField(std::string& bytes, std::size_t at, int count, std::uint64_t value) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Little(int count, std::uint64_t value) {
  std::string bytes(count, '\0');
  SetField(bytes, 0, count, value);
  return bytes;
}

// Where the end record of an archive without a comment begins.
std::size_t RecordOf(const std::string& archive) { return archive.size() - kEndRecordSize; }

// An archive without a comment, with ZIP64 end record and locator before a
// classic record whose fields all say "see ZIP64"; `extensible` follows the
// ZIP64 record's fixed fields.
std::string InZip64Form(const std::string& archive, const std::string& extensible = "") {
  // Offsets within the classic end record: 10 holds the number of entries, 12 the size of the
  // central directory and 16 the offset at which it begins.
  const std::size_t record = RecordOf(archive);
  const std::uint64_t entries = Field(archive, record + 10, 2);
  const std::uint64_t directorySize = Field(archive, record + 12, 4);
  const std::uint64_t directoryOffset = Field(archive, record + 16, 4);
  std::string result = archive.substr(0, record);
  // The ZIP64 record takes the place where the classic one stood, right behind the directory. Its
  // offset counts from the archive's own start, so a stub put in front later makes the locator's
  // value too small, which is what the rows with data in front try.
  const std::uint64_t zip64Offset = result.size();
  // The record states its size without its signature and the size field itself: 56 fixed bytes
  // less 12 give 44, plus the extensible data.
  result += std::string("PK\x06\x06", 4) + Little(8, 44 + extensible.size()) + Little(2, 45) +
            Little(2, 45) + Little(4, 0) + Little(4, 0) + Little(8, entries) + Little(8, entries) +
            Little(8, directorySize) + Little(8, directoryOffset) + extensible;
  result += std::string("PK\x06\x07", 4) + Little(4, 0) + Little(8, zip64Offset) + Little(4, 1);
  result += std::string("PK\x05\x06", 4) + Little(4, 0) + Little(2, 0xFFFF) + Little(2, 0xFFFF) +
            Little(4, 0xFFFFFFFF) + Little(4, 0xFFFFFFFF) + Little(2, 0);
  return result;
}

// Fills up with zeros to the next multiple of `record`. An archive shorter than 10240 bytes ends
// at exactly 10240; one that already is a multiple would gain a whole further record.
std::string PaddedTo(const std::string& archive, std::size_t record) {
  return archive + std::string(record - archive.size() % record, '\0');
}

// Takes the archive by value, so every row damages a copy of its own and the shared one stays
// whole.
std::string Changed(std::string archive, std::size_t at, int count, std::uint64_t value) {
  SetField(archive, at, count, value);
  return archive;
}

// Stands in front of an archive without its stored offsets being adjusted, so they fall short by
// the stub's length.
const std::string kStub = std::string(4000, 'M') + "self-extracting stub";

// With every field zero this is a complete archive without entries, which is why the rows first
// alter or cut it before placing it in a comment.
const std::string kEmptyRecord = std::string("PK\x05\x06", 4) + std::string(18, '\0');

std::string Small() { return StoredZip({{"a.txt", "merhaba"}, {"b/c.txt", "dünya"}}); }

// The last segment of an archive split in three: its central directory, and
// the end record that says it lies on this segment, the third.
std::string LastSegment(std::uint64_t directoryDisk) {
  std::string segment = Small();
  const std::size_t record = RecordOf(segment);
  // Disks are numbered from zero, so 2 is the third segment. The field at 4 names the disk of this
  // record, the one at 6 the disk where the directory begins; the archive is found only if both
  // agree.
  SetField(segment, record + 4, 2, 2);
  SetField(segment, record + 6, 2, directoryDisk);
  return segment;
}

// Names of 61 to 64 bytes and 46 fixed bytes per central header make a directory of about 274,000
// bytes, far more than the 65,557 that an end record with the longest comment can take up.
std::string ManyEntries() {
  ZipEntries entries;
  for (int i = 0; i < 2500; ++i) entries.push_back({std::string(60, 'n') + std::to_string(i), ""});
  return StoredZip(entries);
}

struct Row {
  const char* name;
  std::string archive;
  // When false, the test compares nothing further, so the fields below keep their defaults.
  bool found;
  std::uint32_t commentLength = 0;
  // Zero bytes behind the record and its comment. They are not part of the comment length.
  std::uint64_t paddingLength = 0;
  // Set when the signature appears again behind the record that was found, even if too few bytes
  // follow it for a whole record.
  bool laterSignature = false;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// A second record inside a comment is judged by what it describes. If it makes a valid archive
// itself, as an empty archive's record does, either reading would hold and nothing is found;
// otherwise the first record stands and laterSignature is set. A directory offset may fall short
// of the real position, by data in front, but not exceed it. Trailing zeros pass as padding up to
// a limit, which 64 KiB exceeds, and another trailing byte does not.
std::vector<Row> Rows() {
  const std::string small = Small();
  // Used as the comment of an archive with the same entries. The copy's fields then fit the place
  // of the real record, not its own.
  const std::string ownRecordCopy = small.substr(RecordOf(small));
  const std::string emptyArchive = StoredZip({});
  return {
      {"without a comment", small, true},
      {"with a comment", StoredZip({{"a.txt", "x"}}, "eski yorum"), true, 10},
      {"with the longest comment", StoredZip({{"a", "x"}}, std::string(65535, 'y')), true, 65535},
      {"end record alone", emptyArchive, true},
      {"data in front", kStub + small, true},
      {"directory larger than what is read of the end", ManyEntries(), true},
      {"an archive stored in an entry", StoredZip({{"ic.zip", small}}), true},
      {"ZIP64 records", InZip64Form(small), true},
      {"ZIP64 records with data in front", kStub + InZip64Form(small), true},
      {"padded to 10240 bytes", PaddedTo(small, 10240), true, 0, 10240 - small.size()},
      {"padded, with a comment", PaddedTo(StoredZip({{"a", "x"}}, "yorum"), 10240), true, 5,
       10240 - StoredZip({{"a", "x"}}, "yorum").size()},
      {"record followed by two zero bytes", emptyArchive + std::string(2, '\0'), true, 0, 2},
      {"comment ending in a copy of its own end record",
       StoredZip({{"a.txt", "merhaba"}, {"b/c.txt", "dünya"}}, ownRecordCopy), true,
       static_cast<std::uint32_t>(ownRecordCopy.size()), 0, true},
      {"comment ending in an empty archive's end record",
       StoredZip({{"a", "x"}}, "not" + emptyArchive), false},
      {"comment holding a whole archive", StoredZip({{"a", "x"}}, small), false},
      {"padded with 64 KiB of zeros", small + std::string(65536, '\0'), false},
      {"empty file", "", false},
      {"shorter than a record", ownRecordCopy.substr(0, 21), false},
      {"two zero bytes without a record", std::string(300, 'x') + std::string(2, '\0'), false},
      {"comment length beyond the end", Changed(small, RecordOf(small) + 20, 2, 3), false},
      {"a byte behind the comment", small + "x", false},
      {"directory larger than the archive", Changed(small, RecordOf(small) + 12, 4, 1 << 20),
       false},
      {"directory offset beyond its start",
       Changed(small, RecordOf(small) + 16, 4, Field(small, RecordOf(small) + 16, 4) + 1), false},
      {"no central header where the directory begins",
       Changed(small, RecordOf(small) - Field(small, RecordOf(small) + 12, 4), 1, 'Q'), false},
      {"more entries than the directory holds", Changed(small, RecordOf(small) + 10, 2, 9), false},
      {"entries in an empty directory", Changed(emptyArchive, 10, 2, 1), false},
      {"directory on another disk", Changed(small, RecordOf(small) + 6, 2, 1), false},
      {"ZIP64 record with extensible data", InZip64Form(small, std::string(300, 'e')), true},
      {"ZIP64 record with extensible data and data in front",
       kStub + InZip64Form(small, std::string(300, 'e')), true},
      {"ZIP64 record with extensible data holding a signature, data in front",
       kStub + InZip64Form(small, "PK\x06\x06" + std::string(300, 'e')), true},
      {"last segment of a split archive", LastSegment(2), true},
      {"last segment of a split archive whose directory begins earlier", LastSegment(1), false},
      {"comment holding an end record on another disk",
       StoredZip({{"a", "x"}}, "x" + Changed(kEmptyRecord, 4, 2, 1)), true, 23, 0, true},
      {"comment holding a record whose comment runs past the end",
       StoredZip({{"a", "x"}}, kEmptyRecord.substr(0, 20) + Little(2, 16)), true, 22, 0, true},
      {"comment ending in a cut signature", StoredZip({{"a", "x"}}, "abcPK\x05\x06"), true, 7, 0,
       true},
      {"ZIP64 locator without its record", Changed(InZip64Form(small), RecordOf(small), 4, 0),
       false},
  };
}

class EndRecordTest : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(EndRecordTest, IsFoundWhereReadersFindItAndNowhereElse) {
  const Row& row = GetParam();
  const std::string& bytes = row.archive;
  int reads = 0;
  const ReadArchiveBytes reader = ReaderOf(bytes);
  // The reader is wrapped to count its calls, which lets the test bound the work as well as the
  // result.
  const ZipEndRecord record = LocateZipEndRecord(
      bytes.size(), [&](std::uint64_t offset, std::uint32_t count, unsigned char* into) {
        ++reads;
        return reader(offset, count, into);
      });
  ASSERT_EQ(record.found, row.found);
  if (!row.found) return;
  EXPECT_EQ(record.commentLength, row.commentLength);
  EXPECT_EQ(record.paddingLength, row.paddingLength);
  EXPECT_EQ(record.laterSignature, row.laterSignature);
  // Record, comment and padding must reach exactly to the end of the file: for the comment "eski
  // yorum" that is the offset plus 22 plus 10 plus 0.
  EXPECT_EQ(record.offset + kEndRecordSize + record.commentLength + record.paddingLength,
            bytes.size());
  EXPECT_EQ(bytes.compare(record.offset, 4, "PK\x05\x06"), 0);
  // The bound holds for each archive that is found, the one with 2500 entries included, so the
  // directory cannot be read entry by entry.
  EXPECT_LE(reads, 8);
}

INSTANTIATE_TEST_SUITE_P(Archives, EndRecordTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           std::string name;
                           // GoogleTest allows only letters, digits and underscores in a test
                           // name, so spaces and punctuation become underscores. Row names must
                           // still differ after that. The cast is needed because std::isalnum is
                           // undefined for negative values.
                           for (const char c : std::string(info.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });
