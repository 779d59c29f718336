// LocateZipEndRecord: finds an archive's end of central directory record as
// ZIP readers find it, and only when no other record could be taken for it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

constexpr std::uint32_t kEndRecordSize = 22;  // without its comment
// Zero bytes behind the comment that still count as padding: bsdtar writing
// to a pipe fills the archive up to a record of 10240 bytes.
constexpr std::uint32_t kLongestPadding = 65535;

// Reads `count` bytes at `offset` of the archive into `into`; false when
// fewer arrived.
using ReadArchiveBytes =
    std::function<bool(std::uint64_t offset, std::uint32_t count, unsigned char* into)>;

struct ZipEndRecord {
  bool found = false;               // one record, and only one, passed every check
  std::uint64_t offset = 0;         // where its signature begins
  std::uint32_t commentLength = 0;  // as its length field says
  std::uint64_t paddingLength = 0;  // zero bytes behind the comment, up to the end
  std::string comment;              // its bytes
  // The record's fields between its signature and its comment length.
  std::array<unsigned char, kEndRecordSize - 6> fields{};
  // Another signature begins behind this one's first byte (in its fields,
  // its comment or its padding). Info-ZIP's unzip and Python's zipfile take
  // the last signature of the file for the record, libarchive and 7-Zip the
  // last one that passes their checks: such an archive reads differently in
  // each of them.
  bool laterSignature = false;

  // The bytes that stay when the comment and the padding are dropped: the
  // archive up to the comment length field.
  std::uint64_t KeptLength() const { return offset + kEndRecordSize - 2; }
};

// Scans back from the end of an archive of `size` bytes for the signature of
// the end record. A record counts when its comment reaches the end of the
// file, or is followed by zero bytes only, and when its central directory
// (or, with a ZIP64 locator right before it, the ZIP64 end record, with or
// without extensible data, and its directory) ends right before it. Data in
// front of the archive, as self-extracting archives have it, is allowed. The
// last segment of a split archive counts when its central directory lies
// wholly in it; one whose directory begins on an earlier segment does not. When more than one
// record counts (one lies in the comment of another) the archive is ambiguous and nothing is found.
ZipEndRecord LocateZipEndRecord(std::uint64_t size, const ReadArchiveBytes& read);

// Whether the bytes that would follow the record's signature, `record`'s
// fields and then `ending` (the comment length field, the comment, any
// padding), hold a signature of an end record: readers would take it for
// the record.
bool EndingHoldsSignature(const ZipEndRecord& record, const std::string& ending);
