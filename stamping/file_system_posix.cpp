// The file layer on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "errno_to_windows.h"
#include "file_system.h"

namespace platform {
namespace {

thread_local ErrorCode lastError = kErrorSuccess;

bool Fail() {
  lastError = WindowsErrorFromErrno(errno);
  return false;
}

ErrorCode FailCode() {
  Fail();
  return lastError;
}

int Descriptor(FileHandle file) { return static_cast<int>(file.value); }

// Writes all of `count` bytes unless the system reports an error.
bool WriteAll(int fd, const unsigned char* data, std::size_t count, std::size_t& written) {
  written = 0;
  while (written < count) {
    const ssize_t n = ::write(fd, data + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Whether the archive's name still leads to the file that was opened, as it
// was then; checked right before the copy takes its place.
ErrorCode ArchiveAsOpened(const std::string& path, const SavedAttributes& saved) {
  struct stat now;
  if (::lstat(path.c_str(), &now) != 0) return FailCode();
  const bool same = now.st_dev == saved.volume && now.st_ino == saved.fileId &&
                    static_cast<std::uint64_t>(now.st_size) == saved.size &&
                    Nanoseconds(now.st_mtim) == saved.modified &&
                    Nanoseconds(now.st_ctim) == saved.statusChanged;
  lastError = same ? kErrorSuccess : kErrorSharingViolation;
  return lastError;
}

bool MayReplace(const std::string& path, const struct stat& info) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  if (errno == EROFS) return false;
  return info.st_uid == ::geteuid();
}

// The saved mode, owner and group go to the copy before it takes the
// archive's name, so the archive never appears with other rights.
bool ApplyAttributes(int fd, const SavedAttributes& saved) {
  struct stat own;
  if (::fstat(fd, &own) != 0) return false;
  if (own.st_uid != saved.owner || own.st_gid != saved.group) {
    if (::fchown(fd, saved.owner, saved.group) != 0) return false;
  }
  return ::fchmod(fd, saved.word & 07777) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SameFileSystem(int fd, const std::string& archivePath) {
  struct stat tempInfo, folderInfo;
  if (::fstat(fd, &tempInfo) != 0) return false;
  if (::stat(FolderOf(archivePath).c_str(), &folderInfo) != 0) return false;
  return tempInfo.st_dev == folderInfo.st_dev;
}

// A hidden name in the archive's folder for the copy beside it. It is short,
// so that it fits wherever the archive's own name fits.
std::string BesideName(const std::string& folder, unsigned attempt) {
  return folder + "/." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + "-VEXA.temp";
}

constexpr unsigned kBesideNameAttempts = 100;

// Tries the names beside the archive in turn until `take` succeeds with one;
// a name that exists is passed over, never replaced.
template <typename Take>
bool TakeBesideName(const std::string& folder, std::string& besidePath, Take take) {
  for (unsigned attempt = 0; attempt < kBesideNameAttempts; ++attempt) {
    const std::string candidate = BesideName(folder, attempt);
    if (take(candidate)) {
      besidePath = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// A named new file in the archive's folder, created exclusively.
int CreateNamedBeside(const std::string& folder, std::string& besidePath) {
  int fd = -1;
  TakeBesideName(folder, besidePath, [&fd](const std::string& name) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0;
  });
  return fd;
}

// An unnamed new file in the archive's folder: a run killed while it copies
// leaves nothing behind there. -1 where the file system has no such files.
int CreateUnnamedBeside(const std::string& folder) {
#ifdef O_TMPFILE
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
  errno = EOPNOTSUPP;
  return -1;
#endif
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

// Names the complete unnamed copy, right before it takes the archive's place.
bool NameUnnamed(int fd, const std::string& folder, std::string& besidePath) {
  return TakeBesideName(folder, besidePath,
                        [fd](const std::string& name) { return LinkDescriptor(fd, name); });
}

bool CopyContents(int from, int to, const std::function<void()>& betweenBlocks) {
  if (::lseek(from, 0, SEEK_SET) != 0) return false;
  static thread_local unsigned char buffer[1 << 17];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    std::size_t written = 0;
    if (!WriteAll(to, buffer, static_cast<std::size_t>(n), written)) return false;
    if (written != static_cast<std::size_t>(n)) {
      errno = ENOSPC;
      return false;
    }
    if (betweenBlocks) betweenBlocks();
  }
}

// Writes the whole copy into the file beside the archive and flushes it.
bool FillBeside(int tempFd, int besideFd, const SavedAttributes& saved,
                const std::function<void()>& betweenBlocks) {
  return CopyContents(tempFd, besideFd, betweenBlocks) && ApplyAttributes(besideFd, saved) &&
         ::fsync(besideFd) == 0;
}

// Across file systems: copy to a file beside the archive, then rename that.
ErrorCode ReplaceThroughCopyBeside(int tempFd, const std::string& archivePath,
                                   const SavedAttributes& saved,
                                   const std::function<void()>& betweenBlocks) {
  const std::string folder = FolderOf(archivePath);
  std::string besidePath;
  int besideFd = CreateUnnamedBeside(folder);
  const bool unnamed = besideFd >= 0;
  if (!unnamed) besideFd = CreateNamedBeside(folder, besidePath);
  if (besideFd < 0) return FailCode();

  bool ok = FillBeside(tempFd, besideFd, saved, betweenBlocks) &&
            (!unnamed || NameUnnamed(besideFd, folder, besidePath));
  const int failure = errno;
  if (::close(besideFd) != 0 && ok) {
    ok = false;
  } else if (!ok) {
    errno = failure;
  }
  ErrorCode code = ok ? ArchiveAsOpened(archivePath, saved) : FailCode();
  if (code == kErrorSuccess && ::rename(besidePath.c_str(), archivePath.c_str()) != 0) {
    code = FailCode();
  }
  if (code != kErrorSuccess && !besidePath.empty()) ::unlink(besidePath.c_str());
  return code;
}

struct DirectoryListing {
  DIR* dir = nullptr;
  std::string folder;  // with its closing '/'
};

std::uint32_t LinkAttributes(const std::string& path) {
  struct stat target;
  const bool isFolder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  return isFolder ? (kAttributeReparsePoint | kAttributeDirectory) : kAttributeReparsePoint;
}

std::uint32_t AttributesFromMode(mode_t mode, const std::string& path) {
  if (S_ISDIR(mode)) return kAttributeDirectory;
  if (S_ISLNK(mode)) return LinkAttributes(path);
  return 0;
}

std::uint32_t EntryAttributes(const DirectoryListing& listing, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return kAttributeDirectory;
    case DT_LNK:
      return LinkAttributes(listing.folder + entry.d_name);
    case DT_UNKNOWN:
      break;
    default:
      return 0;
  }
  struct stat info;
  const std::string path = listing.folder + entry.d_name;
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return AttributesFromMode(info.st_mode, path);
}

bool ReadNext(DirectoryListing& listing, ListingEntry& entry) {
  errno = 0;
  const dirent* found = ::readdir(listing.dir);
  if (found == nullptr) return false;
  entry.name = found->d_name;
  entry.attributes = EntryAttributes(listing, *found);
  return true;
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ListSingleEntry(const std::string& path, ListingEntry& first) {
  struct stat info;
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) return Fail();
  first.name = LastComponent(path);
  first.attributes = AttributesFromMode(info.st_mode, path);
  return true;
}

// The copy lies on the archive's file system: it takes the archive's name
// itself. A rename refused across mount points of one device still has the
// copy beside the archive to fall back on.
ErrorCode RenameOverArchive(int tempFd, const std::string& tempPath, const std::string& archivePath,
                            const SavedAttributes& saved, bool& tempConsumed,
                            const std::function<void()>& betweenBlocks) {
  if (!ApplyAttributes(tempFd, saved) || ::fsync(tempFd) != 0) return FailCode();
  const ErrorCode changed = ArchiveAsOpened(archivePath, saved);
  if (changed != kErrorSuccess) return changed;
  if (::rename(tempPath.c_str(), archivePath.c_str()) == 0) {
    tempConsumed = true;
    return kErrorSuccess;
  }
  if (errno != EXDEV) return FailCode();
  return ReplaceThroughCopyBeside(tempFd, archivePath, saved, betweenBlocks);
}

}  // namespace

char PathSeparator() { return '/'; }
bool EndsPathPrefix(char c) { return c == '/'; }

ErrorCode LastError() { return lastError; }

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

ErrorCode OpenArchive(const std::string& path, FileHandle& archive, SavedAttributes& saved) {
  // O_NONBLOCK keeps a FIFO named like an archive from blocking the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FailCode();
  struct stat info;
  ErrorCode refusal = kErrorSuccess;
  if (::fstat(fd, &info) != 0) {
    refusal = FailCode();
  } else if (!S_ISREG(info.st_mode) || !MayReplace(path, info)) {
    refusal = kErrorAccessDenied;
  }
  if (refusal != kErrorSuccess) {
    ::close(fd);
    lastError = refusal;
    return refusal;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  saved.word = info.st_mode;
  saved.owner = info.st_uid;
  saved.group = info.st_gid;
  saved.volume = info.st_dev;
  saved.fileId = info.st_ino;
  saved.size = static_cast<std::uint64_t>(info.st_size);
  saved.modified = Nanoseconds(info.st_mtim);
  saved.statusChanged = Nanoseconds(info.st_ctim);
  archive.value = fd;
  return kErrorSuccess;
}

void RestoreArchiveAttributes(const std::string&, const SavedAttributes&) {}

ErrorCode CreateNewFile(const std::string& path, FileHandle& file) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return FailCode();
  file.value = fd;
  return kErrorSuccess;
}

bool FileSize(FileHandle file, std::uint64_t& size) {
  struct stat info;
  if (::fstat(Descriptor(file), &info) != 0) return Fail();
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool ReadBlock(FileHandle file, unsigned char* buffer, std::uint32_t wanted, std::uint32_t& got) {
  got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(Descriptor(file), buffer + got, wanted - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail();
    }
    if (n == 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  return true;
}

bool WriteBlock(FileHandle file, const unsigned char* data, std::uint32_t count,
                std::uint32_t& written) {
  std::size_t done = 0;
  const bool ok = WriteAll(Descriptor(file), data, count, done);
  written = static_cast<std::uint32_t>(done);
  // No write-back is started per block: started from this thread it makes a
  // block wait for the journal and the disk queue, which keeps the window
  // waiting, and the sync before the rename gains nothing from it.
  return ok || Fail();
}

bool CloseFile(FileHandle& file) {
  const int fd = Descriptor(file);
  file.value = -1;
  return ::close(fd) == 0 || Fail();
}

ErrorCode PutCopyInPlace(FileHandle& temp, const std::string& tempPath,
                         const std::string& archivePath, const SavedAttributes& saved,
                         bool& tempConsumed, const std::function<void()>& betweenBlocks) {
  tempConsumed = false;
  const int fd = Descriptor(temp);
  temp.value = -1;
  ErrorCode code =
      SameFileSystem(fd, archivePath)
          ? RenameOverArchive(fd, tempPath, archivePath, saved, tempConsumed, betweenBlocks)
          : ReplaceThroughCopyBeside(fd, archivePath, saved, betweenBlocks);
  if (::close(fd) != 0 && code == kErrorSuccess && !tempConsumed) code = FailCode();
  lastError = code;
  return code;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || Fail(); }

bool OpenListing(const std::string& path, bool contents, Listing& listing, ListingEntry& first) {
  if (!contents) {
    if (!ListSingleEntry(path, first)) return false;
    listing.state = new DirectoryListing{};  // holds no directory: the one entry is all
    return true;
  }
  DIR* dir = ::opendir(path.empty() ? "" : path.c_str());
  if (dir == nullptr) return Fail();
  auto* state = new DirectoryListing{dir, path.back() == '/' ? path : path + '/'};
  if (!ReadNext(*state, first)) {
    ::closedir(dir);
    delete state;
    return Fail();
  }
  listing.state = state;
  return true;
}

bool NextEntry(Listing& listing, ListingEntry& entry) {
  auto* state = static_cast<DirectoryListing*>(listing.state);
  if (state->dir == nullptr) return false;
  return ReadNext(*state, entry) || Fail();
}

void CloseListing(Listing& listing) {
  auto* state = static_cast<DirectoryListing*>(listing.state);
  if (state == nullptr) return;
  if (state->dir != nullptr) ::closedir(state->dir);
  delete state;
  listing.state = nullptr;
}

PathKind ClassifyPath(const std::string& path) {
  struct stat info;
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) return PathKind::Missing;
  if (S_ISLNK(info.st_mode)) return PathKind::Link;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  if (S_ISREG(info.st_mode)) return PathKind::File;
  return PathKind::Other;
}

}  // namespace platform
