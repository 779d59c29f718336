#include "block_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "comment_text.h"
#include "file_transfer.h"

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

// Whether a block goes to the copy unchanged: every block but the one that
// may receive the comment. Those may move inside the system.
bool Unchanged(std::uint64_t total, std::uint32_t wanted, const BlockCopy& copy) {
  return copy.comment == nullptr || total + wanted < copy.size;
}

// One unchanged block copied inside the system; 50 when the system refuses,
// and the block is then read and written. Nothing copied before the end is
// checked by a read: some file systems answer 0 for files they cannot copy.
platform::ErrorCode CopyInSystem(const platform::File& from, const platform::File& to,
                                 std::uint32_t wanted, bool beforeEnd, std::uint32_t& n) {
  const platform::ErrorCode code = platform::CopyRange(from, to, wanted, n);
  if (code == platform::kErrorSuccess && n == 0 && beforeEnd) return platform::kErrorNotSupported;
  return code;
}

// Starts the copy's way to the disk every few MiB, so that the sync before
// the commit finds little left to write.
class WriteBack {
 public:
  explicit WriteBack(const platform::File& to) : to_(to) {}

  void Wrote(std::uint32_t n) {
    written_ += n;
    if (written_ - started_ < kWriteBackStep) return;
    platform::StartWriteBack(to_, started_, written_ - started_);
    started_ = written_;
  }

 private:
  static constexpr std::uint64_t kWriteBackStep = 8 * 1024 * 1024;
  const platform::File& to_;
  std::uint64_t written_ = 0;  // the copy starts empty
  std::uint64_t started_ = 0;
};

}  // namespace

platform::ErrorCode CopyBlocks(const platform::File& from, const platform::File& to,
                               BlockCopy& copy, RunWindow& window) {
  const std::size_t extra = copy.comment != nullptr ? copy.comment->size() : 0;
  const auto capacity = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>(copy.size, kEndRecordSize, kCopyBlockSize));
  std::vector<unsigned char> buffer(capacity + extra);
  std::uint64_t total = 0;
  copy.placed = false;
  WriteBack writeBack(to);
  bool inSystem = true;  // until the system refuses to copy between these files
  for (;;) {
    if (copy.comment == nullptr && total >= copy.size) return platform::kErrorSuccess;
    const std::uint32_t wanted = NextReadSize(total, copy, capacity);
    std::uint32_t n = 0;
    if (inSystem && Unchanged(total, wanted, copy)) {
      const platform::ErrorCode code = CopyInSystem(from, to, wanted, total < copy.size, n);
      inSystem = code != platform::kErrorNotSupported;
      if (inSystem) {
        if (code != platform::kErrorSuccess) return code;
        window.ProcessPendingMessages();
        total += n;
        writeBack.Wrote(n);
        continue;
      }
    }
    platform::ErrorCode code = platform::ReadBlock(from, buffer.data(), wanted, n);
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
    writeBack.Wrote(n);
    if (copy.placed || n == 0) return platform::kErrorSuccess;
  }
}
