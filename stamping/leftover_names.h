// Whether a hidden copy in a folder of the walk has other names (hard
// links): then it is left where it is and named, never removed.
#pragma once

#include <string>

#include "folder_listing.h"

namespace platform {

bool LeftoverHasOtherNames(const Folder& folder, const std::string& name);

}  // namespace platform
