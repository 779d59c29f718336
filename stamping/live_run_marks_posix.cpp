#include "live_run_marks_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system_posix.h"

namespace platform::posix {
namespace {

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// Errors that mean the file system keeps no locks of this kind.
bool NoLocksHere(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF ||
         error == ENOSYS;
}

int Flock(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool MarkedAsCopy(int fd) {
  struct flock lock = WholeFile(F_WRLCK);
  lock.l_pid = 0;
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

bool ClaimedAsArchive(int fd) {
  if (Flock(fd, LOCK_SH | LOCK_NB) == 0) {
    Flock(fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

}  // namespace

ErrorCode ClaimArchive(int fd, const struct stat& opened, int folder, const std::string& name,
                       File& claim) {
  File own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!own.IsOpen()) return ErrnoCode();
  if (Flock(Descriptor(own), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return kErrorLockViolation;
    return NoLocksHere(errno) ? kErrorSuccess : ErrnoCode();
  }
  // The open file stays the file it was (its device and inode number): only
  // the name may lead elsewhere by now.
  struct stat named;
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(opened, named)) {
    return kErrorLockViolation;
  }
  claim = std::move(own);
  return kErrorSuccess;
}

void MarkCopyAlive(int fd) {
  const struct flock lock = WholeFile(F_WRLCK);
  // Without locks on this file system the PID in the copy's name is all that
  // tells a live run's copy from a leftover.
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

bool HeldByLiveRun(int folder, const std::string& name) {
  File file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // What cannot be opened cannot be looked at: it counts as held.
  if (!file.IsOpen()) return true;
  const int fd = Descriptor(file);
  return MarkedAsCopy(fd) || ClaimedAsArchive(fd);
}

}  // namespace platform::posix
