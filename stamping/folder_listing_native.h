// What each platform's folder listing shares with the platform-neutral parts
// of the Folder handle (file_handles.cpp).
#pragma once

#include "folder_listing.h"

namespace platform {

// The implementation's way into a Folder.
struct FolderAccess {
  static void*& State(Folder& folder) { return folder.state_; }
  static void* State(const Folder& folder) { return folder.state_; }
  static FolderIdentity& Identity(Folder& folder) { return folder.identity_; }
};

namespace native {

// Closes what the state of an open Folder holds, and frees it.
void CloseFolder(void* state);

}  // namespace native
}  // namespace platform
