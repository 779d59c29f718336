// What each platform's file layer gives the platform-neutral parts of it
// (file_handles.cpp): closing its files and giving attributes back. The
// folders of the walk have theirs in folder_listing_native.h.
#pragma once

#include "file_system.h"

namespace platform::native {

ErrorCode CloseFile(File::Native file);
void RestoreArchiveAttributes(const std::string& path, const SavedAttributes& saved);
// Removes a copy's name: `path` relative to `folder` when that is open.
bool RemoveCopy(const File& folder, const std::string& path);

}  // namespace platform::native
