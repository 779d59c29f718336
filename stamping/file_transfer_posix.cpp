// Copies inside the kernel and early write-back on Linux.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "file_system_posix.h"
#include "file_transfer.h"

namespace platform {

namespace {

// The answers of a kernel or file system that does not copy between these
// two files; the bytes then go through read and write.
bool Refused(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == ENOTSUP || error == EBADF || error == ETXTBSY;
}

}  // namespace

ErrorCode CopyRange(const File& from, const File& to, std::uint32_t wanted, std::uint32_t& copied) {
  copied = 0;
  while (copied < wanted) {
    const ssize_t n = ::copy_file_range(posix::Descriptor(from), nullptr, posix::Descriptor(to),
                                        nullptr, wanted - copied, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (copied == 0 && Refused(errno)) return kErrorNotSupported;
      return posix::ErrnoCode();
    }
    if (n == 0) break;
    copied += static_cast<std::uint32_t>(n);
  }
  return kErrorSuccess;
}

void StartWriteBack(const File& file, std::uint64_t offset, std::uint64_t length) {
  // A failure here only means that the sync will write these bytes itself.
  ::sync_file_range(posix::Descriptor(file), static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
}

// A waiting copy holds three descriptors (the copy, its folder, the
// archive's folder); an eighth of the limit leaves most to the walk.
std::uint32_t CopiesThatMayWaitOpen() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
  return static_cast<std::uint32_t>(std::min<rlim_t>(limit.rlim_cur / 8, 256));
}

}  // namespace platform
