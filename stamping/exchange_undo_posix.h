// UndoExchange: puts an exchange of names back on POSIX, but only while it
// still stands: the archive's name must lead to the copy.
#pragma once

#include <string>

namespace platform::posix {

// Exchanges `copyName` and `archiveName` in `folder` back when the archive's
// name leads to the copy open at `copyFd`. Whatever another program put
// under the archive's name since the exchange stays there. True when it was
// put back.
bool UndoExchange(int folder, const std::string& copyName, const std::string& archiveName,
                  int copyFd);

}  // namespace platform::posix
