/*
 * Swaps two names back with one renameat2, tried only after LeadsTo succeeds, because the exchange
 * itself would swap whatever the names hold.
 */
#include "exchange_undo_posix.h"

#include <fcntl.h>
#include <stdio.h>

#include "commit_checks_posix.h"

namespace platform::posix {

bool UndoExchange(int folder, const std::string& copyName, const std::string& archiveName,
                  int copyFd) {
  return LeadsTo(folder, archiveName, copyFd) &&
         ::renameat2(folder, copyName.c_str(), folder, archiveName.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace platform::posix
