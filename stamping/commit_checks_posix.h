// What the commit forms check on POSIX: that a name still leads to the
// archive as it was opened, or to the copy.
#pragma once

#include <sys/stat.h>

#include <string>

#include "file_system.h"

namespace platform::posix {

// The same file, unchanged in size and modification time.
bool Unchanged(const struct stat& info, const SavedAttributes& saved);

// Whether `name` in `folder` leads to the archive as it was opened, the
// status change time included, which no program can set back: 0, 32 when
// it leads elsewhere or the archive changed, 2 when it is gone.
ErrorCode ArchiveAsOpened(int folder, const std::string& name, const SavedAttributes& saved);

// Whether `name` in `folder` leads to the file open as `fd`.
bool LeadsTo(int folder, const std::string& name, int fd);

}  // namespace platform::posix
