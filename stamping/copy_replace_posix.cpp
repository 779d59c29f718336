// The commit of the copy on POSIX: the archive's rights, extended attributes
// and ACLs, a sync, and one exchange of names in the archive's folder that
// is undone unless it swapped out the archive as it was opened.
#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>

#include "exchange_undo_posix.h"
#include "file_system_posix.h"
#include "temp_names.h"

namespace platform {
namespace {

using posix::Descriptor;
using posix::ErrnoCode;

ErrorCode Check(bool ok) { return ok ? kErrorSuccess : ErrnoCode(); }

// What a library call left in errno, or an I/O error when it left nothing.
ErrorCode LibraryFailure() {
  if (errno == 0) errno = EIO;
  return ErrnoCode();
}

bool SameFile(const struct stat& info, const SavedAttributes& saved) {
  return info.st_dev == saved.volume && info.st_ino == saved.fileId;
}

bool Unchanged(const struct stat& info, const SavedAttributes& saved) {
  return SameFile(info, saved) && static_cast<std::uint64_t>(info.st_size) == saved.size &&
         posix::Nanoseconds(info.st_mtim) == saved.modified;
}

// Whether the archive's name still leads to the file that was opened, as it
// was then (the status change time included, which no program can set back).
ErrorCode ArchiveAsOpened(int folder, const std::string& name, const SavedAttributes& saved) {
  struct stat now;
  if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return ErrnoCode();
  const bool same = Unchanged(now, saved) && posix::Nanoseconds(now.st_ctim) == saved.statusChanged;
  return same ? kErrorSuccess : kErrorSharingViolation;
}

// Gives the unnamed copy a name beside the archive, right before it takes the
// archive's place; a name that exists is passed over.
bool LinkDescriptor(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// The names are numbered on through the run, so that copies committed
// together, whose old archives wait under their names until the folder is
// synced, never try the names of the others first.
ErrorCode NameUnnamed(int fd, int folder, std::string& name) {
  static std::atomic<unsigned> nextNumber{0};
  const auto processId = static_cast<std::uint32_t>(::getpid());
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string candidate = BesideName(processId, nextNumber++);
    if (LinkDescriptor(fd, folder, candidate)) {
      name = candidate;
      return kErrorSuccess;
    }
    if (errno != EEXIST) return ErrnoCode();
  }
  return kErrorFileExists;
}

ErrorCode Exchange(int folder, const std::string& first, const std::string& second) {
  return Check(::renameat2(folder, first.c_str(), folder, second.c_str(), RENAME_EXCHANGE) == 0);
}

// After the exchange: the archive's name must lead to the copy, and what came
// out must be the archive as it was opened. Another program that saved a new
// version in the last moment keeps it.
bool ExchangedTheArchive(int folder, const std::string& copyName, const std::string& archiveName,
                         int copy, const SavedAttributes& saved) {
  struct stat out, in, own;
  return ::fstatat(folder, copyName.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(folder, archiveName.c_str(), &in, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(copy, &own) == 0 && Unchanged(out, saved) && in.st_dev == own.st_dev &&
         in.st_ino == own.st_ino;
}

// The old archive, now under the copy's name, goes; one more try when the
// first fails, so that a passing fault leaves nothing behind.
bool RemoveOldArchive(int folder, const std::string& name) {
  return ::unlinkat(folder, name.c_str(), 0) == 0 || ::unlinkat(folder, name.c_str(), 0) == 0;
}

ErrorCode ExchangeChecked(int fd, int folder, const OpenedArchive& archive,
                          const std::string& copyName, CommitSyncs syncs) {
  ErrorCode code = ArchiveAsOpened(folder, archive.name(), archive.saved());
  if (code == kErrorSuccess) code = Exchange(folder, copyName, archive.name());
  if (code != kErrorSuccess) return code;
  if (!ExchangedTheArchive(folder, copyName, archive.name(), fd, archive.saved())) {
    posix::UndoExchange(folder, copyName, archive.name(), fd);
    return kErrorSharingViolation;
  }
  // Durable before it counts: without this a power cut can bring back the
  // archive without its comment. A caller who commits several copies syncs
  // their folder once, after all of them.
  if (syncs == CommitSyncs::Caller) return kErrorSuccess;
  code = Check(::fsync(folder) == 0);
  if (code != kErrorSuccess) {
    posix::UndoExchange(folder, copyName, archive.name(), fd);
    return code;
  }
  return kErrorSuccess;
}

}  // namespace

ErrorCode CarryAttributes(const OpenedArchive& archive, TempCopy& copy) {
  const int from = Descriptor(archive.file());
  const int to = Descriptor(copy.file_);
  const SavedAttributes& saved = archive.saved();
  struct stat own;
  if (::fstat(to, &own) != 0) return ErrnoCode();
  // The owner first: a change of owner clears the set-user-ID bits.
  if ((own.st_uid != saved.owner || own.st_gid != saved.group) &&
      ::fchown(to, saved.owner, saved.group) != 0) {
    return ErrnoCode();
  }
  const char* name = archive.path().c_str();
  errno = 0;
  if (attr_copy_fd(name, from, name, to, nullptr, nullptr) != 0) return LibraryFailure();
  errno = 0;
  if (perm_copy_fd(name, from, name, to, nullptr) != 0) return LibraryFailure();
  // The ACL's copy leaves out the set-user-ID, set-group-ID and sticky bits.
  return Check(::fchmod(to, saved.word & 07777) == 0);
}

ErrorCode SyncCopy(TempCopy& copy) { return Check(::fsync(Descriptor(copy.file_)) == 0); }

ErrorCode SyncArchiveFolder(const OpenedArchive& archive) {
  return Check(::fsync(Descriptor(archive.folder())) == 0);
}

ErrorCode CommitCopy(TempCopy& copy, const OpenedArchive& archive, CommitSyncs syncs) {
  // A copy in a temporary folder is never renamed: others who may write
  // there could swap its name. It goes beside the archive first.
  if (!copy.beside_) {
    return ::lseek(Descriptor(copy.file_), 0, SEEK_SET) == 0 ? kErrorNotSameDevice : ErrnoCode();
  }
  const int fd = Descriptor(copy.file_);
  const int folder = Descriptor(copy.folder_);
  ErrorCode code = syncs == CommitSyncs::Own ? SyncCopy(copy) : kErrorSuccess;
  if (code == kErrorSuccess && copy.path_.empty()) code = NameUnnamed(fd, folder, copy.path_);
  if (code == kErrorSuccess) code = ExchangeChecked(fd, folder, archive, copy.path_, syncs);
  if (code != kErrorSuccess || syncs == CommitSyncs::Caller) return code;
  return CompleteCommit(copy, archive, kErrorSuccess);
}

ErrorCode CompleteCommit(TempCopy& copy, const OpenedArchive& archive, ErrorCode folderSync) {
  const int folder = Descriptor(copy.folder_);
  if (folderSync != kErrorSuccess) {
    posix::UndoExchange(folder, copy.path_, archive.name(), Descriptor(copy.file_));
    return folderSync;
  }
  if (!RemoveOldArchive(folder, copy.path_)) {
    copy.leftover_ = posix::FolderOf(archive.path()) + "/" + copy.path_;
  }
  copy.MarkCommitted();
  return kErrorSuccess;
}

}  // namespace platform
