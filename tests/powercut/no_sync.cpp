// Preloaded into the program under test to make a stamper that never syncs:
// fsync, fdatasync, syncfs, sync_file_range and sync succeed and do nothing.
// With POWERCUT_NO_SYNC=files only the syncs of files are dropped, and a
// folder's fsync still goes through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "next_symbol.h"

namespace {

bool FilesOnly() {
  const char* mode = std::getenv("POWERCUT_NO_SYNC");
  return mode != nullptr && std::strcmp(mode, "files") == 0;
}

bool IsFolder(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether the sync of `fd` goes through to the next library.
bool Kept(int fd) { return FilesOnly() && IsFolder(fd); }

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = NextSymbol<int (*)(int)>("fsync");
  return Kept(fd) ? real(fd) : 0;
}

extern "C" int fdatasync(int fd) {
  static const auto real = NextSymbol<int (*)(int)>("fdatasync");
  return Kept(fd) ? real(fd) : 0;
}

extern "C" int syncfs(int) { return 0; }

extern "C" int sync_file_range(int, off_t, off_t, unsigned int) { return 0; }

extern "C" void sync() {}
