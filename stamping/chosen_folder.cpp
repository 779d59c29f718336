#include "chosen_folder.h"

#include "file_system.h"

std::string FolderToWalk(const std::string& chosen) {
  const std::string throughLink = chosen + platform::PathSeparator();
  const bool linkToFolder = platform::ClassifyPath(chosen) == platform::PathKind::Link &&
                            platform::ClassifyPath(throughLink) == platform::PathKind::Folder;
  return linkToFolder ? throughLink : chosen;
}
