// Opening an archive for its copy on POSIX: for reading only, never a link,
// only a regular file that the user may replace.
#include <fcntl.h>
#include <unistd.h>

#include "file_layer_native.h"
#include "file_system_posix.h"
#include "live_run_marks_posix.h"

namespace platform {
namespace {

using posix::ErrnoCode;

// 0, 5 for an archive the user may neither write nor own, 19 on a file
// system that takes no writes at all.
ErrorCode MayReplace(int folder, const std::string& name, const struct stat& info) {
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0) return kErrorSuccess;
  if (errno == EROFS) return kErrorWriteProtect;
  return info.st_uid == ::geteuid() ? kErrorSuccess : kErrorAccessDenied;
}

SavedAttributes SavedFrom(const struct stat& info) {
  SavedAttributes saved;
  saved.word = info.st_mode;
  saved.owner = info.st_uid;
  saved.group = info.st_gid;
  saved.volume = info.st_dev;
  saved.fileId = info.st_ino;
  saved.size = static_cast<std::uint64_t>(info.st_size);
  saved.modified = posix::Nanoseconds(info.st_mtim);
  saved.statusChanged = posix::Nanoseconds(info.st_ctim);
  saved.links = static_cast<std::uint32_t>(info.st_nlink);
  return saved;
}

bool IsUnusualFile(int folder, const std::string& name) {
  struct stat info;
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The archive's folder: the walk's own, when it has it open, or the folder of
// the path, without following a link at its end.
int OpenHolder(const std::string& path, const Folder* holder) {
  if (holder != nullptr) return ::fcntl(posix::FolderDescriptor(*holder), F_DUPFD_CLOEXEC, 0);
  return ::open(posix::FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

// The archive is never changed while it is open: nothing to give back.
void native::RestoreArchiveAttributes(const std::string&, const SavedAttributes&) {}

ErrorCode OpenArchiveUnclaimed(const std::string& path, OpenedArchive& archive,
                               const Folder* holder) {
  // The walk's folder is used as it is for the look; it is held only once
  // the archive is claimed for its copy.
  File ownFolder;
  if (holder == nullptr) ownFolder = File(OpenHolder(path, nullptr));
  if (holder == nullptr && !ownFolder.IsOpen()) return ErrnoCode();
  const int folder =
      holder != nullptr ? posix::FolderDescriptor(*holder) : posix::Descriptor(ownFolder);
  const std::string name = LastComponent(path);
  // A socket, FIFO or device named like an archive is never opened: opening
  // a device can act on it.
  if (IsUnusualFile(folder, name)) return kErrorCantAccessFile;
  // O_NONBLOCK keeps a FIFO named like an archive from blocking the open.
  File file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsOpen()) return ErrnoCode();
  struct stat info;
  if (::fstat(posix::Descriptor(file), &info) != 0) return ErrnoCode();
  // A folder put in the archive's place is refused as Windows refuses it.
  if (S_ISDIR(info.st_mode)) return kErrorAccessDenied;
  if (!S_ISREG(info.st_mode)) return kErrorCantAccessFile;
  const ErrorCode mayReplace = MayReplace(folder, name, info);
  if (mayReplace != kErrorSuccess) return mayReplace;
  archive.claim_.Close();
  archive.saved_ = SavedFrom(info);
  archive.file_ = std::move(file);
  archive.folder_ = std::move(ownFolder);
  archive.name_ = name;
  archive.path_ = path;
  return kErrorSuccess;
}

ErrorCode ClaimOpenedArchive(OpenedArchive& archive, const Folder* holder) {
  File folder;
  if (archive.folder_.IsOpen()) {
    folder = std::move(archive.folder_);
  } else {
    folder = File(OpenHolder(archive.path_, holder));
    if (!folder.IsOpen()) return ErrnoCode();
  }
  const int fd = posix::Descriptor(archive.file_);
  // Clears O_NONBLOCK, the only status flag the open set (F_SETFL changes
  // no other flag than these).
  ::fcntl(fd, F_SETFL, 0);
  struct stat opened {};
  opened.st_dev = static_cast<dev_t>(archive.saved_.volume);
  opened.st_ino = static_cast<ino_t>(archive.saved_.fileId);
  File claim;
  const ErrorCode claimed =
      posix::ClaimArchive(fd, opened, posix::Descriptor(folder), archive.name_, claim);
  archive.folder_ = std::move(folder);
  if (claimed != kErrorSuccess) return claimed;
  archive.claim_ = std::move(claim);
  return kErrorSuccess;
}

ErrorCode OpenArchive(const std::string& path, OpenedArchive& archive, const Folder* holder) {
  ErrorCode code = OpenArchiveUnclaimed(path, archive, holder);
  if (code == kErrorSuccess) code = ClaimOpenedArchive(archive, holder);
  if (code == kErrorSuccess) return code;
  archive.file_.Close();
  archive.folder_.Close();
  archive.path_.clear();
  return code;
}

}  // namespace platform
