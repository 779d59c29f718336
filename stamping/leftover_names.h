// Whether a hidden copy in a folder of the walk has other names (hard
// links): then it is left where it is and named, never removed.
#pragma once

#include <cstdint>
#include <string>

#include "folder_listing.h"

namespace platform {

bool LeftoverHasOtherNames(const Folder& folder, const std::string& name);

// Whether a hidden name of `processId` is one that this process gave: a copy
// of its own on its way, or an old archive that waits to go.
bool NamedByThisProcess(std::uint32_t processId);

}  // namespace platform
