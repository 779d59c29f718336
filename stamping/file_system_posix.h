// Helpers that the POSIX parts of the file layer share.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "errno_to_windows.h"
#include "file_system.h"

namespace platform::posix {

// The error number of the errno value that a failed call left.
inline ErrorCode ErrnoCode() { return WindowsErrorFromErrno(errno); }

inline int Descriptor(const File& file) { return static_cast<int>(file.native()); }

inline std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The descriptor of an open folder of the walk.
int FolderDescriptor(const Folder& folder);

// The folder of a path without its closing '/': "." for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace platform::posix
