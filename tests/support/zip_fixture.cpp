/*
 * Builds ZIP archives in memory, with contents stored uncompressed. StoredZip goes over the
 * entries once, appending each local header and content to the archive while collecting the
 * central directory in a second string, then joins the two and closes with the end record.
 * StoredZipOfSize builds on it; WithComment and ArchiveCommentOf work on the end record, whose
 * last fixed field is the comment length.
 */
#include "zip_fixture.h"

#include <cstdint>
#include <stdexcept>

namespace {

std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so 0x04034B50 is written as 50 4B 03 04.
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutCommonHeader(std::string& out, const std::string& name, const std::string& content) {
  Put16(out, 10);    // version needed
  Put16(out, 0);     // flags
  Put16(out, 0);     // stored
  Put16(out, 0);     // time
  Put16(out, 0x21);  // date: 1980-01-01
  Put32(out, Crc32(content));
  Put32(out, static_cast<std::uint32_t>(content.size()));
  Put32(out, static_cast<std::uint32_t>(content.size()));
  Put16(out, static_cast<std::uint32_t>(name.size()));
  Put16(out, 0);  // extra field length
}

}  // namespace

std::string StoredZip(const ZipEntries& entries, const std::string& archiveComment) {
  std::string archive, directory;
  for (const auto& [name, content] : entries) {
    // Taken before the local header is appended, because the directory entry must point at that
    // header's start.
    const auto offset = static_cast<std::uint32_t>(archive.size());
    Put32(archive, 0x04034B50);
    PutCommonHeader(archive, name, content);
    archive += name;
    archive += content;

    Put32(directory, 0x02014B50);
    Put16(directory, 20);  // version made by
    PutCommonHeader(directory, name, content);
    Put16(directory, 0);  // file comment length
    Put16(directory, 0);  // disk number
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += name;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  Put32(archive, 0x06054B50);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<std::uint32_t>(entries.size()));
  Put16(archive, static_cast<std::uint32_t>(entries.size()));
  Put32(archive, static_cast<std::uint32_t>(directory.size()));
  Put32(archive, directoryOffset);
  Put16(archive, static_cast<std::uint32_t>(archiveComment.size()));
  archive += archiveComment;
  return archive;
}

std::string StoredZipOfSize(std::size_t size) {
  const std::string name = "veri.bin";
  // An empty entry of this name costs 114 bytes, so a size of 200 leaves 86 for the content.
  const std::size_t overhead = StoredZip({{name, ""}}).size();
  if (size < overhead) throw std::invalid_argument("archive too small");
  std::string content(size - overhead, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 3);
  return StoredZip({{name, content}});
}

// The archive must have no comment yet: only then are its last two bytes the length field. A
// 300-byte comment sets them to 2C 01.
std::string WithComment(const std::string& archive, const std::string& comment) {
  std::string result = archive;
  result[result.size() - 2] = static_cast<char>(comment.size() & 0xFF);
  result[result.size() - 1] = static_cast<char>((comment.size() >> 8) & 0xFF);
  return result + comment;
}

std::string ArchiveCommentOf(const std::string& archive) {
  const std::size_t record = archive.rfind(std::string("PK\x05\x06", 4));
  if (record == std::string::npos || record + 22 > archive.size()) return {};
  // Without the unsigned casts, length bytes above 127 could turn negative.
  const auto low = static_cast<unsigned char>(archive[record + 20]);
  const auto high = static_cast<unsigned char>(archive[record + 21]);
  return archive.substr(record + 22, low + 256u * high);
}
