// The checks of the commit forms on POSIX.
#include "commit_checks_posix.h"

#include <fcntl.h>

#include "file_system_posix.h"

namespace platform::posix {

// Leaves out the status change time, which the commit's own link or rename can alter, so this
// check still holds after those steps.
bool Unchanged(const struct stat& info, const SavedAttributes& saved) {
  return info.st_dev == saved.volume && info.st_ino == saved.fileId &&
         static_cast<std::uint64_t>(info.st_size) == saved.size &&
         Nanoseconds(info.st_mtim) == saved.modified;
}

ErrorCode ArchiveAsOpened(int folder, const std::string& name, const SavedAttributes& saved) {
  struct stat now;
  // A symbolic link under the name is examined itself, so it fails the comparison even when it
  // points to the archive.
  if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return ErrnoCode();
  const bool same = Unchanged(now, saved) && Nanoseconds(now.st_ctim) == saved.statusChanged;
  return same ? kErrorSuccess : kErrorSharingViolation;
}

bool LeadsTo(int folder, const std::string& name, int fd) {
  struct stat named, own;
  // A failed stat also gives false, and UndoLinkAside then renames nothing.
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &own) == 0 && named.st_dev == own.st_dev && named.st_ino == own.st_ino;
}

}  // namespace platform::posix
