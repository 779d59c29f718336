// The commit of the copy on POSIX: the archive's rights, a sync, the check
// that the archive is as it was opened, and one rename.
#include <fcntl.h>
#include <unistd.h>

#include "file_system_posix.h"
#include "temp_names.h"

namespace platform {
namespace {

using posix::Descriptor;
using posix::ErrnoCode;

// Whether the archive's name still leads to the file that was opened, as it
// was then; checked right before the copy takes its place.
ErrorCode ArchiveAsOpened(const std::string& path, const SavedAttributes& saved) {
  struct stat now;
  if (::lstat(path.c_str(), &now) != 0) return ErrnoCode();
  const bool same = now.st_dev == saved.volume && now.st_ino == saved.fileId &&
                    static_cast<std::uint64_t>(now.st_size) == saved.size &&
                    posix::Nanoseconds(now.st_mtim) == saved.modified &&
                    posix::Nanoseconds(now.st_ctim) == saved.statusChanged;
  return same ? kErrorSuccess : kErrorSharingViolation;
}

// The saved mode, owner and group go to the copy before it takes the
// archive's name, so the archive never appears with other rights.
ErrorCode ApplyAttributes(int fd, const SavedAttributes& saved) {
  struct stat own;
  if (::fstat(fd, &own) != 0) return ErrnoCode();
  if ((own.st_uid != saved.owner || own.st_gid != saved.group) &&
      ::fchown(fd, saved.owner, saved.group) != 0) {
    return ErrnoCode();
  }
  return ::fchmod(fd, saved.word & 07777) == 0 ? kErrorSuccess : ErrnoCode();
}

ErrorCode Synced(int fd, const SavedAttributes& saved) {
  ErrorCode code = ApplyAttributes(fd, saved);
  if (code == kErrorSuccess) code = posix::KeepModifiedTime(fd, saved);
  if (code != kErrorSuccess) return code;
  return ::fsync(fd) == 0 ? kErrorSuccess : ErrnoCode();
}

bool SameFileSystem(int fd, const std::string& archivePath) {
  struct stat tempInfo, folderInfo;
  if (::fstat(fd, &tempInfo) != 0) return false;
  if (::stat(posix::FolderOf(archivePath).c_str(), &folderInfo) != 0) return false;
  return tempInfo.st_dev == folderInfo.st_dev;
}

bool LinkDescriptor(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
#ifdef AT_EMPTY_PATH
  if (errno == ENOENT) return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
#endif
  return false;
}

// Names the complete unnamed copy beside the archive, right before it takes
// the archive's place; a name that exists is passed over.
ErrorCode NameUnnamed(int fd, const std::string& archivePath, std::string& path) {
  const std::string folder = posix::FolderOf(archivePath);
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string candidate = folder + "/" + BesideName(::getpid(), attempt);
    if (LinkDescriptor(fd, candidate)) {
      path = candidate;
      return kErrorSuccess;
    }
    if (errno != EEXIST) return ErrnoCode();
  }
  return kErrorFileExists;
}

// A copy in the temporary folder that cannot be renamed over the archive:
// it is read from its start for the copy beside the archive.
ErrorCode Elsewhere(int fd) {
  return ::lseek(fd, 0, SEEK_SET) == 0 ? kErrorNotSameDevice : ErrnoCode();
}

ErrorCode Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? kErrorSuccess : ErrnoCode();
}

}  // namespace

ErrorCode CommitCopy(TempCopy& copy, const std::string& archivePath, const SavedAttributes& saved) {
  const int fd = Descriptor(copy.file_);
  if (!copy.beside_ && !SameFileSystem(fd, archivePath)) return Elsewhere(fd);
  ErrorCode code = Synced(fd, saved);
  if (code == kErrorSuccess && copy.path_.empty()) code = NameUnnamed(fd, archivePath, copy.path_);
  // The copy beside the archive is closed before it takes the archive's
  // place, so that a failed close is still the archive's failure.
  if (code == kErrorSuccess && copy.beside_) code = copy.file_.Close();
  if (code == kErrorSuccess) code = ArchiveAsOpened(archivePath, saved);
  if (code == kErrorSuccess) code = Rename(copy.path_, archivePath);
  // A rename refused across mount points of one device still has the copy
  // beside the archive to fall back on.
  if (code == kErrorNotSameDevice && !copy.beside_) return Elsewhere(fd);
  if (code != kErrorSuccess) return code;
  copy.MarkCommitted();
  return kErrorSuccess;
}

}  // namespace platform
