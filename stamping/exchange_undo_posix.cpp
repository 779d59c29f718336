#include "exchange_undo_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace platform::posix {

bool UndoExchange(int folder, const std::string& copyName, const std::string& archiveName,
                  int copyFd) {
  struct stat named, copy;
  if (::fstat(copyFd, &copy) != 0 ||
      ::fstatat(folder, archiveName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != copy.st_dev || named.st_ino != copy.st_ino) {
    return false;
  }
  return ::renameat2(folder, copyName.c_str(), folder, archiveName.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace platform::posix
