#include "block_copy.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "file_transfer.h"

namespace {

// Blocks are at most the buffer's size, and one of them ends at `size`.
std::uint32_t NextReadSize(std::uint64_t total, const BlockCopy& copy, std::uint32_t capacity) {
  if (total >= copy.size) return capacity;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, copy.size - total));
}

// The bytes of a block that starts at `start` and holds `n` bytes, written
// unchanged; with the ending, only those in front of `keptLength`.
std::uint32_t KeptOf(const BlockCopy& copy, std::uint64_t start, std::uint32_t n) {
  if (copy.ending == nullptr) return n;
  if (copy.keptLength <= start) return 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, copy.keptLength - start));
}

// Whether a block goes to the copy unchanged: every block but the one that
// receives the new ending and those behind the kept bytes. Those may move
// inside the system.
bool Unchanged(const BlockCopy& copy, std::uint64_t start, std::uint32_t wanted) {
  if (copy.ending == nullptr) return true;
  return start + wanted < copy.size && start + wanted <= copy.keptLength;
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

  // Bytes that need no write-back: shared blocks.
  void Skipped(std::uint64_t n) {
    written_ += n;
    started_ = written_;
  }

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

// Shares the first `length` bytes of `from` with `to`. Where the window is
// served between steps, in steps that double while each returns within
// kQuickStep and halve when one takes longer, so that a file system that
// shares few extents per step needs few calls and one that is slow at it
// still lets the window be served every few milliseconds; otherwise in one.
// Returns the bytes shared: fewer than `length` when the system stopped
// sharing, and the block copy goes on from there.
std::uint64_t ShareFront(const platform::File& from, const platform::File& to, std::uint64_t length,
                         bool windowBetweenSteps, RunWindow& window) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kQuickStep = std::chrono::milliseconds(1);
  constexpr std::uint64_t kFirstStep = 8 * std::uint64_t{kCopyBlockSize};
  std::uint64_t step = windowBetweenSteps ? kFirstStep : length;
  std::uint64_t shared = 0;
  while (shared < length) {
    const std::uint64_t n = std::min(step, length - shared);
    const Clock::time_point start = Clock::now();
    // Any refusal or fault leaves the rest to the block copy, which meets a
    // real fault of the disk itself.
    if (platform::ShareRange(from, to, shared, n) != platform::kErrorSuccess) break;
    const bool quick = Clock::now() - start < kQuickStep;
    window.ProcessPendingMessages();
    shared += n;
    step = quick ? step * 2 : std::max<std::uint64_t>(kCopyBlockSize, step / 2);
  }
  return shared;
}

}  // namespace

std::uint64_t ShareableLength(const BlockCopy& copy) {
  if (copy.size == 0) return 0;
  std::uint64_t limit = copy.size - 1;
  if (copy.ending != nullptr) limit = std::min(limit, copy.keptLength);
  return limit - limit % kCopyBlockSize;
}

platform::ErrorCode CopyBlocks(const platform::File& from, const platform::File& to,
                               BlockCopy& copy, RunWindow& window) {
  const std::size_t extra = copy.ending != nullptr ? copy.ending->size() : 0;
  const auto capacity =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(copy.size, 1, kCopyBlockSize));
  std::vector<unsigned char> buffer(capacity + extra);
  copy.placed = false;
  WriteBack writeBack(to);
  std::uint64_t total = 0;
  const std::uint64_t shareable = ShareableLength(copy);
  copy.sharedBytes =
      shareable > 0 ? ShareFront(from, to, shareable, copy.windowBetweenSteps, window) : 0;
  if (copy.sharedBytes > 0) {
    const platform::ErrorCode code = platform::MoveBothTo(from, to, copy.sharedBytes);
    if (code != platform::kErrorSuccess) return code;
    total = copy.sharedBytes;
    writeBack.Skipped(total);
  }
  bool inSystem = true;  // until the system refuses to copy between these files
  for (;;) {
    if (!copy.toEndOfFile && copy.ending == nullptr && total >= copy.size) {
      return platform::kErrorSuccess;
    }
    const std::uint32_t wanted = NextReadSize(total, copy, capacity);
    std::uint32_t n = 0;
    if (inSystem && Unchanged(copy, total, wanted)) {
      const platform::ErrorCode code = CopyInSystem(from, to, wanted, total < copy.size, n);
      inSystem = code != platform::kErrorNotSupported;
      if (inSystem) {
        if (code != platform::kErrorSuccess) return code;
        window.ProcessPendingMessages();
        total += n;
        writeBack.Wrote(n);
        if (n == 0) return platform::kErrorSuccess;  // the end of a copy without a new ending
        continue;
      }
    }
    platform::ErrorCode code = platform::ReadBlock(from, buffer.data(), wanted, n);
    if (code != platform::kErrorSuccess) return code;
    window.ProcessPendingMessages();
    const std::uint64_t start = total;
    total += n;
    std::uint32_t out = KeptOf(copy, start, n);
    copy.placed = copy.ending != nullptr && n > 0 && total == copy.size;
    if (copy.placed) {
      std::memcpy(buffer.data() + out, copy.ending->data(), extra);
      out += static_cast<std::uint32_t>(extra);
    }
    std::uint32_t written = 0;
    code = platform::WriteBlock(to, buffer.data(), out, written);
    if (code != platform::kErrorSuccess) return code;
    if (written != out) return platform::kErrorDiskFull;
    writeBack.Wrote(out);
    if (copy.placed || n == 0) return platform::kErrorSuccess;
  }
}
