// The commit of the copy on POSIX: the archive's rights, extended attributes
// and ACLs, a sync, the copy in the archive's place in the strongest form
// its file system allows (commit_forms_posix.h), and the folder's sync,
// undone where the form can undo it.
#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <unistd.h>

#include "beside_names_posix.h"
#include "commit_forms_posix.h"
#include "file_system_abilities.h"
#include "file_system_posix.h"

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

// A change that the file system cannot hold at all (owners and modes on FAT
// or exFAT) is no failure when it would change nothing: the copy already
// has the archive's owner, group and mode, and the archive has no ACL.
bool CannotHoldAndNeedsNot(int error, int from, int to, const SavedAttributes& saved) {
  if (error != ENOSYS && error != EPERM && error != EOPNOTSUPP) return false;
  struct stat own;
  if (::fstat(to, &own) != 0) return false;
  const bool same = own.st_uid == saved.owner && own.st_gid == saved.group &&
                    (own.st_mode & 07777) == (saved.word & 07777);
  return same && acl_extended_fd(from) != 1;
}

// The names of the copy and of the old archive after the commit.
ErrorCode TakePlace(CommitForm form, int folder, int copy, const OpenedArchive& archive,
                    std::string& name) {
  switch (form) {
    case CommitForm::Exchange:
      return posix::TakePlaceByExchange(folder, copy, archive, name);
    case CommitForm::LinkAside:
      return posix::TakePlaceByLinkAside(folder, copy, archive, name);
    case CommitForm::RenameOver:
      return posix::TakePlaceByRenameOver(folder, copy, archive, name);
    case CommitForm::None:
      break;
  }
  return kErrorNotSupported;
}

// The archive gets its name back after a failed sync of its folder, where
// the form can do that; after a rename over it, it is gone already.
void Undo(CommitForm form, int folder, int copy, std::string& name,
          const std::string& archiveName) {
  if (form == CommitForm::Exchange) posix::PutExchangeBack(folder, copy, name, archiveName);
  if (form == CommitForm::LinkAside) posix::UndoLinkAside(folder, copy, name, archiveName);
}

// The old archive, under its hidden name, goes; one more try when the first
// fails, so that a passing fault leaves nothing behind.
bool RemoveOldArchive(int folder, const std::string& name) {
  return ::unlinkat(folder, name.c_str(), 0) == 0 || ::unlinkat(folder, name.c_str(), 0) == 0;
}

// Where a rename over a name works only while neither file is open, both
// are closed once the copy is synced; a failed close of the copy is a
// failed write.
ErrorCode CloseForRenameOver(CommitForm form, const FileSystemAbilities& abilities,
                             const OpenedArchive& archive, File& file) {
  if (form != CommitForm::RenameOver || abilities.renamesOpenFiles) return kErrorSuccess;
  archive.CloseFile();
  return file.Close();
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
  if (!copy.archiveHadNoAttributes_ && attr_copy_fd(name, from, name, to, nullptr, nullptr) != 0) {
    return LibraryFailure();
  }
  errno = 0;
  if (perm_copy_fd(name, from, name, to, nullptr) != 0 &&
      !CannotHoldAndNeedsNot(errno, from, to, saved)) {
    return LibraryFailure();
  }
  // The ACL's copy leaves out the set-user-ID, set-group-ID and sticky bits.
  if (::fchmod(to, saved.word & 07777) == 0) return kErrorSuccess;
  return CannotHoldAndNeedsNot(errno, from, to, saved) ? kErrorSuccess : ErrnoCode();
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
  CommitForm form = CommitForm::None;
  FileSystemAbilities abilities;
  ErrorCode code = CommitFormOf(archive, form, abilities);
  if (code == kErrorSuccess && syncs == CommitSyncs::Own) code = SyncCopy(copy);
  if (code == kErrorSuccess) code = CloseForRenameOver(form, abilities, archive, copy.file_);
  if (code == kErrorSuccess && copy.path_.empty()) {
    code = posix::LinkHiddenBeside(folder, "", fd, copy.path_);
  }
  if (code == kErrorSuccess) code = TakePlace(form, folder, fd, archive, copy.path_);
  // Durable before it counts: without the folder's sync a power cut can
  // bring back the archive without its comment. A caller who commits
  // several copies syncs their folder once, after all of them.
  if (code != kErrorSuccess || syncs == CommitSyncs::Caller) return code;
  return CompleteCommit(copy, archive, SyncArchiveFolder(archive));
}

ErrorCode NameCopyBeside(TempCopy& copy) {
  if (!copy.beside_ || !copy.path_.empty()) return kErrorSuccess;
  return posix::LinkHiddenBeside(Descriptor(copy.folder_), "", Descriptor(copy.file_), copy.path_);
}

ErrorCode CompleteCommitLeavingOld(TempCopy& copy, const OpenedArchive& archive,
                                   ErrorCode folderSync, ReplacedArchive& old) {
  const int folder = Descriptor(copy.folder_);
  if (folderSync != kErrorSuccess) {
    CommitForm form = CommitForm::None;
    CommitFormOf(archive, form);
    Undo(form, folder, Descriptor(copy.file_), copy.path_, archive.name());
    return folderSync;
  }
  if (!copy.path_.empty()) {
    old.path = posix::FolderOf(archive.path()) + "/" + copy.path_;
    old.name = std::move(copy.path_);
    old.folder = std::move(copy.folder_);
  }
  copy.MarkCommitted();
  return kErrorSuccess;
}

bool RemoveReplacedArchive(ReplacedArchive& old) {
  if (old.name.empty()) return true;
  const bool removed = RemoveOldArchive(Descriptor(old.folder), old.name);
  old.folder.Close();
  return removed;
}

ErrorCode CompleteCommit(TempCopy& copy, const OpenedArchive& archive, ErrorCode folderSync) {
  ReplacedArchive old;
  const ErrorCode code = CompleteCommitLeavingOld(copy, archive, folderSync, old);
  if (code == kErrorSuccess && !RemoveReplacedArchive(old)) copy.leftover_ = old.path;
  return code;
}

}  // namespace platform
