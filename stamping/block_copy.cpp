#include "block_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "comment_text.h"

namespace {

constexpr std::uint32_t kEndRecordSize = 22;  // end of central directory, without comment

bool EndsWithEmptyComment(const unsigned char* block, std::uint32_t n) {
  if (n < kEndRecordSize) return false;
  const unsigned char* record = block + n - kEndRecordSize;
  static const unsigned char kSignature[4] = {0x50, 0x4B, 0x05, 0x06};
  return std::memcmp(record, kSignature, 4) == 0 && block[n - 2] == 0 && block[n - 1] == 0;
}

// Blocks are at most the buffer's size; while a comment may be placed, the
// read before the last is shortened when needed so that the whole end record
// always arrives in one block.
std::uint32_t NextReadSize(std::uint64_t total, const BlockCopy& copy, std::uint32_t capacity) {
  if (copy.comment == nullptr || total >= copy.size) return capacity;
  const std::uint64_t remaining = copy.size - total;
  if (remaining <= capacity) return static_cast<std::uint32_t>(remaining);
  if (remaining - capacity < kEndRecordSize) {
    return static_cast<std::uint32_t>(remaining - kEndRecordSize);
  }
  return capacity;
}

std::uint32_t PlaceComment(std::vector<unsigned char>& buffer, std::uint32_t n,
                           const std::string& comment) {
  const auto length = static_cast<std::uint32_t>(comment.size());
  buffer[n - 2] = static_cast<unsigned char>(length & 0xFF);
  buffer[n - 1] = static_cast<unsigned char>(length >> 8);
  std::memcpy(buffer.data() + n, comment.data(), length);
  return n + length;
}

}  // namespace

platform::ErrorCode CopyBlocks(const platform::File& from, const platform::File& to,
                               BlockCopy& copy, RunWindow& window) {
  const std::size_t extra = copy.comment != nullptr ? copy.comment->size() : 0;
  const auto capacity = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>(copy.size, kEndRecordSize, kCopyBlockSize));
  std::vector<unsigned char> buffer(capacity + extra);
  std::uint64_t total = 0;
  copy.placed = false;
  for (;;) {
    if (copy.comment == nullptr && total >= copy.size) return platform::kErrorSuccess;
    std::uint32_t n = 0;
    platform::ErrorCode code =
        platform::ReadBlock(from, buffer.data(), NextReadSize(total, copy, capacity), n);
    if (code != platform::kErrorSuccess) return code;
    window.ProcessPendingMessages();
    total += n;
    copy.placed = copy.comment != nullptr && total == copy.size &&
                  copy.comment->size() <= kMaxCommentBytes &&
                  EndsWithEmptyComment(buffer.data(), n);
    if (copy.placed) n = PlaceComment(buffer, n, *copy.comment);
    std::uint32_t written = 0;
    code = platform::WriteBlock(to, buffer.data(), n, written);
    if (code != platform::kErrorSuccess) return code;
    if (written != n) return platform::kErrorDiskFull;
    if (copy.placed || n == 0) return platform::kErrorSuccess;
  }
}
