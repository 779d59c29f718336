#include "block_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

}  // namespace

platform::ErrorCode CopyBlocks(const platform::File& from, const platform::File& to,
                               BlockCopy& copy, RunWindow& window) {
  const std::size_t extra = copy.ending != nullptr ? copy.ending->size() : 0;
  const auto capacity =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(copy.size, 1, kCopyBlockSize));
  std::vector<unsigned char> buffer(capacity + extra);
  std::uint64_t total = 0;
  copy.placed = false;
  for (;;) {
    if (!copy.toEndOfFile && copy.ending == nullptr && total >= copy.size) {
      return platform::kErrorSuccess;
    }
    std::uint32_t n = 0;
    platform::ErrorCode code =
        platform::ReadBlock(from, buffer.data(), NextReadSize(total, copy, capacity), n);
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
    if (copy.placed || n == 0) return platform::kErrorSuccess;
  }
}
