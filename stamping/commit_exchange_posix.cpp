// The first commit form: the copy and the archive swap names in one step,
// which is undone at once unless what came out is the archive as opened.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "commit_checks_posix.h"
#include "commit_forms_posix.h"
#include "exchange_undo_posix.h"
#include "file_system_posix.h"

namespace platform::posix {
namespace {

ErrorCode Exchange(int folder, const std::string& first, const std::string& second) {
  if (::renameat2(folder, first.c_str(), folder, second.c_str(), RENAME_EXCHANGE) == 0) {
    return kErrorSuccess;
  }
  return ErrnoCode();
}

// After the exchange: the archive's name must lead to the copy, and what came
// out must be the archive as it was opened. Another program that saved a new
// version in the last moment keeps it.
bool ExchangedTheArchive(int folder, const std::string& copyName, const std::string& archiveName,
                         int copy, const SavedAttributes& saved) {
  struct stat out;
  return ::fstatat(folder, copyName.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
         Unchanged(out, saved) && LeadsTo(folder, archiveName, copy);
}

}  // namespace

ErrorCode TakePlaceByExchange(int folder, int copy, const OpenedArchive& archive,
                              std::string& name) {
  ErrorCode code = ArchiveAsOpened(folder, archive.name(), archive.saved());
  if (code == kErrorSuccess) code = Exchange(folder, name, archive.name());
  if (code != kErrorSuccess) return code;
  if (!ExchangedTheArchive(folder, name, archive.name(), copy, archive.saved())) {
    PutExchangeBack(folder, copy, name, archive.name());
    return kErrorSharingViolation;
  }
  return kErrorSuccess;  // the old archive waits under the copy's name
}

ErrorCode PutExchangeBack(int folder, int copy, std::string& name, const std::string& archiveName) {
  return UndoExchange(folder, name, archiveName, copy) ? kErrorSuccess : kErrorSharingViolation;
}

}  // namespace platform::posix
