// On POSIX the walk opens a folder given with its closing separator through
// the link, once, and no link below it.
#include "chosen_folder_native.h"

#include "file_system.h"

std::string FolderBehindLink(const std::string& link) {
  const std::string throughLink = link + platform::PathSeparator();
  return platform::ClassifyPath(throughLink) == platform::PathKind::Folder ? throughLink : "";
}
