// Windows copies every block through the program; its sync before the
// commit writes the copy to disk at once.
#include "file_transfer.h"

namespace platform {

ErrorCode CopyRange(const File&, const File&, std::uint32_t, std::uint32_t& copied) {
  copied = 0;
  return kErrorNotSupported;
}

ErrorCode ShareRange(const File&, const File&, std::uint64_t, std::uint64_t) {
  return kErrorNotSupported;
}

// Never called: nothing is shared on Windows.
ErrorCode MoveBothTo(const File&, const File&, std::uint64_t) { return kErrorNotSupported; }

ErrorCode CopyAgainFromStart(const File&, const File&) { return kErrorNotSupported; }

void StartWriteBack(const File&, std::uint64_t, std::uint64_t) {}

// Copies on Windows never wait: each is committed once it is complete.
std::uint32_t CopiesThatMayWaitOpen() { return 1; }

}  // namespace platform
