/*
 * Answers from the system itself: the link count of a name in the open folder, and the running
 * process's own PID.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system_posix.h"
#include "leftover_names.h"

namespace platform {

bool LeftoverHasOtherNames(const Folder& folder, const std::string& name) {
  struct stat info;
  // A symbolic link is judged itself, not its target, and gives false, as does a failed fstatat.
  return ::fstatat(posix::FolderDescriptor(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
             0 &&
         S_ISREG(info.st_mode) && info.st_nlink > 1;
}

bool NamedByThisProcess(std::uint32_t processId) {
  return processId == static_cast<std::uint32_t>(::getpid());
}

}  // namespace platform
