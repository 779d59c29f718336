// The steps by which a complete, synced copy takes its archive's place in
// the archive's folder on POSIX, one set per commit form
// (file_system_abilities.h), and the undo of each when the folder's sync
// fails afterwards.
//
// A TakePlace step gets the copy's name in `name` and, on success, leaves
// there the name under which the old archive waits for the folder's sync
// ("" when nothing waits); on failure the archive is as it was and `name`
// is still the copy's. An Undo step gives the archive its name back and
// leaves in `name` what is left of the copy to roll back ("" for nothing).
#pragma once

#include <string>

#include "file_system.h"

namespace platform::posix {

ErrorCode TakePlaceByExchange(int folder, int copy, const OpenedArchive& archive,
                              std::string& name);
// Only while the exchange still stands: whatever another program or run put
// under the archive's name since then stays there.
ErrorCode PutExchangeBack(int folder, int copy, std::string& name, const std::string& archiveName);

ErrorCode TakePlaceByLinkAside(int folder, int copy, const OpenedArchive& archive,
                               std::string& name);
// Only while the copy still has the archive's name, as with the exchange.
ErrorCode UndoLinkAside(int folder, int copy, std::string& name, const std::string& archiveName);

ErrorCode TakePlaceByRenameOver(int folder, int copy, const OpenedArchive& archive,
                                std::string& name);

}  // namespace platform::posix
