// The second commit form, where hard links work but no exchange: the
// archive keeps a hidden second name while the copy is renamed over its
// own, so that it can get its name back until the folder is synced.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "beside_names_posix.h"
#include "commit_checks_posix.h"
#include "commit_forms_posix.h"
#include "file_system_posix.h"

namespace platform::posix {
namespace {

// The link itself changes the status change time: the hidden name is checked
// for the same file with the same size and modification time.
bool LeadsToArchive(int folder, const std::string& name, const SavedAttributes& saved) {
  struct stat info;
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && Unchanged(info, saved);
}

ErrorCode Failed(int folder, const std::string& aside, ErrorCode code) {
  ::unlinkat(folder, aside.c_str(), 0);
  return code;
}

}  // namespace

ErrorCode TakePlaceByLinkAside(int folder, int, const OpenedArchive& archive, std::string& name) {
  ErrorCode code = ArchiveAsOpened(folder, archive.name(), archive.saved());
  std::string aside;
  if (code == kErrorSuccess) code = LinkHiddenBeside(folder, archive.name(), -1, aside);
  if (code != kErrorSuccess) return code;
  if (!LeadsToArchive(folder, aside, archive.saved())) {
    return Failed(folder, aside, kErrorSharingViolation);
  }
  if (::renameat(folder, name.c_str(), folder, archive.name().c_str()) != 0) {
    return Failed(folder, aside, ErrnoCode());
  }
  name = aside;
  return kErrorSuccess;
}

// Only while the copy still has the archive's name: a version that another
// program saved under it since then stays, and the old archive's hidden name
// is left for the copy's roll back to remove.
ErrorCode UndoLinkAside(int folder, int copy, std::string& name, const std::string& archiveName) {
  if (!LeadsTo(folder, archiveName, copy)) return kErrorSharingViolation;
  if (::renameat(folder, name.c_str(), folder, archiveName.c_str()) != 0) return ErrnoCode();
  name.clear();  // the copy had no other name
  return kErrorSuccess;
}

}  // namespace platform::posix
