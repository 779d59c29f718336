// The walk's folders on POSIX: openat without following links, fdopendir,
// readdir; links told apart from folders.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "file_system_posix.h"
#include "folder_listing_native.h"
#include "live_run_marks_posix.h"
#include "temp_names.h"

namespace platform {

namespace {

using posix::ErrnoCode;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr std::size_t kMostFoldersHeld = 256;

// The descriptor, and the stream that lists it once the first entry is read.
struct OpenedFolder {
  int fd = -1;
  DIR* dir = nullptr;
};

OpenedFolder& Opened(Folder& folder) {
  return *static_cast<OpenedFolder*>(FolderAccess::State(folder));
}
int FdOf(const Folder& folder) {
  return static_cast<OpenedFolder*>(FolderAccess::State(folder))->fd;
}

int OpenRetrying(int at, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(at, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int StatRetrying(int at, const char* name, struct stat& info, int flags) {
  int result;
  do {
    result = ::fstatat(at, name, &info, flags);
  } while (result != 0 && errno == EINTR);
  return result;
}

// A link is never followed, but a link to a folder is still told apart.
std::uint32_t LinkAttributes(int at, const char* name) {
  struct stat target;
  const bool isFolder = StatRetrying(at, name, target, 0) == 0 && S_ISDIR(target.st_mode);
  return isFolder ? (kAttributeReparsePoint | kAttributeDirectory) : kAttributeReparsePoint;
}

std::uint32_t AttributesFromMode(mode_t mode, int at, const char* name) {
  if (S_ISDIR(mode)) return kAttributeDirectory;
  if (S_ISLNK(mode)) return LinkAttributes(at, name);
  return 0;
}

std::uint32_t EntryAttributes(int fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return kAttributeDirectory;
    case DT_LNK:
      return LinkAttributes(fd, entry.d_name);
    case DT_UNKNOWN:
      break;
    default:
      return 0;
  }
  struct stat info;
  if (StatRetrying(fd, entry.d_name, info, AT_SYMLINK_NOFOLLOW) == 0) {
    return AttributesFromMode(info.st_mode, fd, entry.d_name);
  }
  // An entry that cannot be looked at (a network share whose session broke)
  // is taken for a folder unless it plainly is none: the walk then tries to
  // open it and reports why it could not, instead of passing over a folder
  // as if it were a file.
  return errno == ENOENT ? 0u : static_cast<std::uint32_t>(kAttributeDirectory);
}

// Takes over `fd`, a folder just opened.
ErrorCode Adopt(int fd, Folder& folder) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const ErrorCode code = ErrnoCode();
    ::close(fd);
    return code;
  }
  folder.Close();
  FolderAccess::State(folder) = new OpenedFolder{fd, nullptr};
  FolderAccess::Identity(folder) = {static_cast<std::uint64_t>(info.st_dev),
                                    static_cast<std::uint64_t>(info.st_ino)};
  return kErrorSuccess;
}

// A link refused by O_NOFOLLOW gives ENOTDIR or ELOOP, as the kernel has it;
// either way it is reported as a link.
ErrorCode RefusedOpen(int at, const std::string& name, int flags) {
  const int error = errno;
  struct stat info;
  if ((flags & O_NOFOLLOW) && (error == ENOTDIR || error == ELOOP) &&
      StatRetrying(at, name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    return kErrorCantResolveFilename;
  }
  return WindowsErrorFromErrno(error);
}

ErrorCode OpenAt(int at, const std::string& name, int flags, Folder& folder) {
  const int fd = OpenRetrying(at, name.c_str(), flags);
  if (fd < 0) return RefusedOpen(at, name, flags);
  return Adopt(fd, folder);
}

bool ProcessAlive(std::uint32_t processId) {
  if (processId == 0 || processId > static_cast<std::uint32_t>(INT32_MAX)) return true;
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

// Whether a hidden file with more than one name stays. What a kill leaves
// goes: an empty file of the probe of a file system, or an archive's hidden
// second name while its copy took its place, whose other name is the archive
// beside it. A copy of another run, or a file whose other name lies
// elsewhere, stays (and is named).
bool SecondNameStays(int fd, const std::string& name, const struct stat& info) {
  if (info.st_size == 0) return false;
  const int again = OpenRetrying(fd, ".", kFolderFlags);
  DIR* listing = again < 0 ? nullptr : ::fdopendir(again);
  if (listing == nullptr) {
    if (again >= 0) ::close(again);
    return true;
  }
  bool stays = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string other = entry->d_name;
    struct stat seen;
    if (other == name || other == "." || other == "..") continue;
    if (StatRetrying(fd, other.c_str(), seen, AT_SYMLINK_NOFOLLOW) == 0 &&
        seen.st_dev == info.st_dev && seen.st_ino == info.st_ino) {
      stays = IsTempName(other);
      break;
    }
  }
  ::closedir(listing);
  return stays;
}

}  // namespace

void native::CloseFolder(void* state) {
  const std::unique_ptr<OpenedFolder> opened(static_cast<OpenedFolder*>(state));
  if (opened->dir != nullptr) {
    ::closedir(opened->dir);  // closes the descriptor with it
  } else {
    ::close(opened->fd);
  }
}

ErrorCode OpenFolder(const std::string& path, bool followLink, Folder& folder) {
  if (path.empty()) return kErrorFileNotFound;
  return OpenAt(AT_FDCWD, path, followLink ? kFolderFlags : kFolderFlags | O_NOFOLLOW, folder);
}

ErrorCode OpenSubfolder(const Folder& parent, const std::string& name, Folder& child) {
  return OpenAt(FdOf(parent), name, kFolderFlags | O_NOFOLLOW, child);
}

ErrorCode ReadEntry(Folder& folder, ListingEntry& entry) {
  OpenedFolder& opened = Opened(folder);
  if (opened.dir == nullptr) {
    opened.dir = ::fdopendir(opened.fd);
    if (opened.dir == nullptr) return ErrnoCode();
  }
  const dirent* found;
  do {
    errno = 0;
    found = ::readdir(opened.dir);
  } while (found == nullptr && errno == EINTR);
  if (found == nullptr) return errno == 0 ? kErrorNoMoreFiles : ErrnoCode();
  entry.name = found->d_name;
  entry.attributes = EntryAttributes(opened.fd, *found);
  return kErrorSuccess;
}

ErrorCode DescribeEntry(const std::string& path, ListingEntry& entry) {
  struct stat info;
  if (path.empty()) return kErrorFileNotFound;
  if (StatRetrying(AT_FDCWD, path.c_str(), info, AT_SYMLINK_NOFOLLOW) != 0) return ErrnoCode();
  const std::size_t slash = path.rfind('/');
  entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
  entry.attributes = AttributesFromMode(info.st_mode, AT_FDCWD, path.c_str());
  return kErrorSuccess;
}

std::size_t FoldersHeldAtOnce() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kMostFoldersHeld;
  }
  // The rest stays for the writer, the windows and the standard streams.
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 2, kMostFoldersHeld);
}

std::size_t EntriesListedAhead() { return 64; }

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool RemoveLeftoverCopy(const Folder& folder, const std::string& name, std::uint32_t processId,
                        bool remove) {
  const int fd = FdOf(folder);
  struct stat info;
  if (StatRetrying(fd, name.c_str(), info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
  if (info.st_nlink != 1 && SecondNameStays(fd, name, info)) return false;
  if (ProcessAlive(processId) || posix::HeldByLiveRun(fd, name)) return false;
  return !remove || ::unlinkat(fd, name.c_str(), 0) == 0;
}

int posix::FolderDescriptor(const Folder& folder) { return FdOf(folder); }

}  // namespace platform
