// Looking at an archive without changing it, on POSIX: the open of a run
// that only tells what it would do, reads at an offset, and the modification
// time that a copy keeps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system_posix.h"

namespace platform {

// The open for the copy changes nothing on POSIX already.
ErrorCode OpenArchiveToInspect(const std::string& path, OpenedArchive& archive,
                               const Folder* holder) {
  return OpenArchive(path, archive, holder);
}

ErrorCode ReadBlockAt(const File& file, std::uint64_t offset, unsigned char* buffer,
                      std::uint32_t wanted, std::uint32_t& got) {
  got = 0;
  while (got < wanted) {
    const ssize_t n = ::pread(posix::Descriptor(file), buffer + got, wanted - got,
                              static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return posix::ErrnoCode();
    }
    if (n == 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  return kErrorSuccess;
}

ErrorCode KeepModifiedTime(const File& copy, const SavedAttributes& saved) {
  const timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(saved.modified / 1000000000),
       static_cast<long>(saved.modified % 1000000000)},
  };
  return ::futimens(posix::Descriptor(copy), times) == 0 ? kErrorSuccess : posix::ErrnoCode();
}

}  // namespace platform
