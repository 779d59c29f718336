#include "zip_end_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "comment_text.h"

namespace {

constexpr std::uint32_t kZip64LocatorSize = 20;
constexpr std::uint32_t kZip64RecordSize = 56;  // without extensible data
constexpr std::uint32_t kCentralHeaderSize = 46;

std::uint64_t Little(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

bool IsSignature(const unsigned char* bytes, unsigned char third, unsigned char fourth) {
  return bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == third && bytes[3] == fourth;
}

// What an end record says of its central directory, and where the record
// that says it begins (the directory must end right there).
struct Directory {
  std::uint64_t end = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  std::uint64_t entries = 0;
};

bool ClassicDirectory(const unsigned char* record, std::uint64_t recordOffset, Directory& found) {
  if (Little(record + 4, 2) != Little(record + 6, 2)) return false;  // directory on another disk
  found = {recordOffset, Little(record + 12, 4), Little(record + 16, 4), Little(record + 10, 2)};
  return true;
}

// Extensible data that the search for a ZIP64 end record looks past.
constexpr std::uint32_t kLongestExtensibleData = 65536;

// Whether a ZIP64 end record begins at `at` of the window read and ends right
// before the locator, as its size field says.
bool Zip64RecordAt(const std::vector<unsigned char>& window, std::uint64_t windowOffset,
                   std::size_t at, std::uint64_t locatorOffset) {
  const unsigned char* record = window.data() + at;
  return IsSignature(record, 6, 6) &&
         windowOffset + at + 12 + Little(record + 4, 8) == locatorOffset;
}

// The ZIP64 end record before the locator: where the locator says when
// nothing lies in front of the archive, or else the one that ends right
// before the locator, its extensible data (up to 64 KiB) included, whatever
// lies in front.
bool Zip64Record(std::uint64_t locatorOffset, const unsigned char* locator,
                 const ReadArchiveBytes& read, std::uint64_t& recordOffset,
                 unsigned char (&record)[kZip64RecordSize]) {
  if (locatorOffset < kZip64RecordSize) return false;
  const std::uint64_t said = Little(locator + 8, 8);
  if (said <= locatorOffset - kZip64RecordSize && read(said, kZip64RecordSize, record) &&
      IsSignature(record, 6, 6) && said + 12 + Little(record + 4, 8) == locatorOffset) {
    recordOffset = said;
    return true;
  }
  const std::uint64_t reach = std::uint64_t{kZip64RecordSize} + kLongestExtensibleData;
  const std::uint64_t windowOffset = locatorOffset > reach ? locatorOffset - reach : 0;
  std::vector<unsigned char> window(static_cast<std::size_t>(locatorOffset - windowOffset));
  if (!read(windowOffset, static_cast<std::uint32_t>(window.size()), window.data())) return false;
  for (std::size_t at = window.size() - kZip64RecordSize + 1; at-- > 0;) {
    if (!Zip64RecordAt(window, windowOffset, at, locatorOffset)) continue;
    std::copy_n(window.data() + at, kZip64RecordSize, record);
    recordOffset = windowOffset + at;
    return true;
  }
  return false;
}

bool Zip64Directory(std::uint64_t endOffset, const ReadArchiveBytes& read, Directory& found) {
  if (endOffset < kZip64LocatorSize) return false;
  const std::uint64_t locatorOffset = endOffset - kZip64LocatorSize;
  unsigned char locator[kZip64LocatorSize];
  if (!read(locatorOffset, kZip64LocatorSize, locator) || !IsSignature(locator, 6, 7)) {
    return false;
  }
  std::uint64_t recordOffset = 0;
  unsigned char record[kZip64RecordSize];
  if (!Zip64Record(locatorOffset, locator, read, recordOffset, record)) return false;
  if (Little(record + 16, 4) != Little(record + 20, 4)) return false;
  found = {recordOffset, Little(record + 40, 8), Little(record + 48, 8), Little(record + 32, 8)};
  return true;
}

bool HasZip64Locator(std::uint64_t endOffset, const ReadArchiveBytes& read) {
  unsigned char signature[4];
  return endOffset >= kZip64LocatorSize && read(endOffset - kZip64LocatorSize, 4, signature) &&
         IsSignature(signature, 6, 7);
}

// The directory lies right before its end: it begins no earlier than its
// offset says (more only when data was put in front of the archive), and
// with a central header unless it is empty.
bool EndsRightBefore(const Directory& directory, const ReadArchiveBytes& read) {
  if (directory.size > directory.end) return false;
  const std::uint64_t start = directory.end - directory.size;
  if (start < directory.offset) return false;
  if (directory.entries == 0) return directory.size == 0;
  if (directory.entries > directory.size / kCentralHeaderSize) return false;
  unsigned char signature[4];
  return read(start, 4, signature) && IsSignature(signature, 1, 2);
}

bool DirectoryEndsBefore(const unsigned char* record, std::uint64_t recordOffset,
                         const ReadArchiveBytes& read) {
  Directory directory;
  const bool described = HasZip64Locator(recordOffset, read)
                             ? Zip64Directory(recordOffset, read, directory)
                             : ClassicDirectory(record, recordOffset, directory);
  return described && EndsRightBefore(directory, read);
}

// Where the zero bytes that close the tail begin.
std::size_t TrailingZerosStart(const std::vector<unsigned char>& tail) {
  std::size_t start = tail.size();
  while (start > 0 && tail[start - 1] == 0) --start;
  return start;
}

// Where the signatures of end records begin in the tail, front to back.
// Most of a tail holds none: memchr finds the candidates' first bytes.
std::vector<std::size_t> EndRecordSignatures(const std::vector<unsigned char>& tail) {
  std::vector<std::size_t> found;
  const unsigned char* const begin = tail.data();
  const unsigned char* const end = begin + tail.size();
  for (const unsigned char* at = begin; end - at >= 4; ++at) {
    at = static_cast<const unsigned char*>(
        std::memchr(at, 'P', static_cast<std::size_t>(end - at) - 3));
    if (at == nullptr) break;
    if (IsSignature(at, 5, 6)) found.push_back(static_cast<std::size_t>(at - begin));
  }
  return found;
}

// Reads what lies within the tail, read once already, from the tail; the
// rest from the archive. For most archives the checks of a record then cost
// no read of their own.
ReadArchiveBytes ReadingTailFirst(const std::vector<unsigned char>& tail, std::uint64_t tailOffset,
                                  const ReadArchiveBytes& read) {
  return
      [&tail, tailOffset, &read](std::uint64_t offset, std::uint32_t count, unsigned char* into) {
        if (offset < tailOffset || offset - tailOffset > tail.size() ||
            count > tail.size() - (offset - tailOffset)) {
          return read(offset, count, into);
        }
        std::copy_n(tail.data() + (offset - tailOffset), count, into);
        return true;
      };
}

}  // namespace

ZipEndRecord LocateZipEndRecord(std::uint64_t size, const ReadArchiveBytes& read) {
  ZipEndRecord result;
  const std::uint64_t reach = std::uint64_t{kEndRecordSize} + kMaxCommentBytes + kLongestPadding;
  const auto tailSize = static_cast<std::size_t>(std::min(size, reach));
  if (tailSize < kEndRecordSize) return result;
  const std::uint64_t tailOffset = size - tailSize;
  std::vector<unsigned char> tail(tailSize);
  if (!read(tailOffset, static_cast<std::uint32_t>(tailSize), tail.data())) return result;
  const ReadArchiveBytes readAny = ReadingTailFirst(tail, tailOffset, read);

  const std::size_t zerosStart = TrailingZerosStart(tail);
  const std::vector<std::size_t> signatures = EndRecordSignatures(tail);
  const std::size_t lastSignature = signatures.empty() ? tailSize : signatures.back();
  int counted = 0;
  for (auto it = signatures.rbegin(); it != signatures.rend(); ++it) {
    const std::size_t at = *it;
    if (at + kEndRecordSize > tailSize) continue;
    const unsigned char* record = tail.data() + at;
    const auto commentLength = static_cast<std::uint32_t>(Little(record + 20, 2));
    const std::size_t commentEnd = at + kEndRecordSize + commentLength;
    if (commentEnd > tailSize) continue;
    if (commentEnd < tailSize && commentEnd < zerosStart) continue;
    if (tailSize - commentEnd > kLongestPadding) continue;
    if (!DirectoryEndsBefore(record, tailOffset + at, readAny)) continue;
    if (++counted > 1) return ZipEndRecord{};
    result.found = true;
    result.offset = tailOffset + at;
    result.commentLength = commentLength;
    result.paddingLength = tailSize - commentEnd;
    result.comment.assign(tail.data() + at + kEndRecordSize, tail.data() + commentEnd);
    std::copy_n(record + 4, result.fields.size(), result.fields.begin());
    result.laterSignature = at != lastSignature;
  }
  return result;
}

bool EndingHoldsSignature(const ZipEndRecord& record, const std::string& ending) {
  // The fields and the ending as one sequence, read in place: the ending
  // may be a comment of 64 KiB.
  const std::size_t fields = record.fields.size();
  const auto byteAt = [&](std::size_t at) {
    return at < fields ? record.fields[at] : static_cast<unsigned char>(ending[at - fields]);
  };
  for (std::size_t at = 0; at + 4 <= fields + ending.size(); ++at) {
    const unsigned char candidate[4] = {byteAt(at), byteAt(at + 1), byteAt(at + 2), byteAt(at + 3)};
    if (IsSignature(candidate, 5, 6)) return true;
  }
  return false;
}
