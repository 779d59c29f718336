/*
 * Swaps a chosen link for the folder behind it; a link to no folder stays itself.
 */
#include "chosen_folder.h"

#include "chosen_folder_native.h"
#include "file_system.h"

std::string FolderToWalk(const std::string& chosen) {
  if (platform::ClassifyPath(chosen) != platform::PathKind::Link) return chosen;
  const std::string behind = FolderBehindLink(chosen);
  return behind.empty() ? chosen : behind;
}
