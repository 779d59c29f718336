// The third commit form, where neither an exchange nor hard links work: the
// copy is renamed over the archive's name right after a check that the name
// still leads to the archive as opened. Nothing can be undone afterwards.
#include <fcntl.h>
#include <stdio.h>

#include "commit_checks_posix.h"
#include "commit_forms_posix.h"
#include "file_system_posix.h"

namespace platform::posix {

ErrorCode TakePlaceByRenameOver(int folder, int, const OpenedArchive& archive, std::string& name) {
  ErrorCode code = ArchiveAsOpened(folder, archive.name(), archive.saved());
  if (code != kErrorSuccess) return code;
  if (::renameat(folder, name.c_str(), folder, archive.name().c_str()) != 0) return ErrnoCode();
  name.clear();
  return kErrorSuccess;
}

}  // namespace platform::posix
