// Creating and linking the run's hidden names beside an archive.
#include "beside_names_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "file_system_posix.h"
#include "live_run_marks_posix.h"
#include "temp_names.h"

namespace platform::posix {
namespace {

std::string NextName() {
  // One atomic counter for creating and linking alike: each try takes a new number, also when
  // threads ask at once, so a retry never repeats the name just refused.
  static std::atomic<unsigned> nextNumber{0};
  return BesideName(static_cast<std::uint32_t>(::getpid()), nextNumber++);
}

// The unnamed file's name through /proc, or by its descriptor where /proc is
// not mounted.
bool LinkDescriptor(int fd, int folder, const std::string& name) {
  // The /proc entry is a symbolic link: without AT_SYMLINK_FOLLOW the call would try to link that
  // entry and not the open file.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  // Other errors, EEXIST among them, stay in errno for the caller's loop to judge.
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

}  // namespace

ErrorCode CreateHiddenBeside(int folder, File& file, std::string& name) {
  // O_EXCL makes an existing name, even a dangling symbolic link, fail with EEXIST.
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string candidate = NextName();
    file = File(::openat(folder, candidate.c_str(), kFlags, 0600));
    if (file.IsOpen()) {
      MarkCopyAlive(Descriptor(file));
      name = candidate;
      return kErrorSuccess;
    }
    // Only a taken name is worth another number; any other error would meet the next name too.
    if (errno != EEXIST) return ErrnoCode();
  }
  return kErrorFileExists;
}

ErrorCode LinkHiddenBeside(int folder, const std::string& from, int fd, std::string& name) {
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string candidate = NextName();
    // linkat never replaces an existing name, so no check is needed beforehand.
    const bool linked = from.empty()
                            ? LinkDescriptor(fd, folder, candidate)
                            : ::linkat(folder, from.c_str(), folder, candidate.c_str(), 0) == 0;
    if (linked) {
      name = candidate;
      return kErrorSuccess;
    }
    if (errno != EEXIST) return ErrnoCode();
  }
  return kErrorFileExists;
}

}  // namespace platform::posix
