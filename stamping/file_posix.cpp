// Open files on POSIX: closing, size, block reads and writes; and the few
// path facts of the layer.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "file_layer_native.h"
#include "file_system_posix.h"

namespace platform {

using posix::Descriptor;
using posix::ErrnoCode;

namespace native {

ErrorCode CloseFile(File::Native file) {
  return ::close(static_cast<int>(file)) == 0 ? kErrorSuccess : ErrnoCode();
}

}  // namespace native

std::string posix::FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

char PathSeparator() { return '/'; }
bool EndsPathPrefix(char c) { return c == '/'; }

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

ErrorCode FileSize(const File& file, std::uint64_t& size) {
  struct stat info;
  if (::fstat(Descriptor(file), &info) != 0) return ErrnoCode();
  size = static_cast<std::uint64_t>(info.st_size);
  return kErrorSuccess;
}

ErrorCode ReadBlock(const File& file, unsigned char* buffer, std::uint32_t wanted,
                    std::uint32_t& got) {
  got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(Descriptor(file), buffer + got, wanted - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoCode();
    }
    if (n == 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  return kErrorSuccess;
}

// No write-back is started per block: started from this thread it makes a
// block wait for the journal and the disk queue, which keeps the window
// waiting, and the sync before the rename gains nothing from it.
ErrorCode WriteBlock(const File& file, const unsigned char* data, std::uint32_t count,
                     std::uint32_t& written) {
  written = 0;
  while (written < count) {
    const ssize_t n = ::write(Descriptor(file), data + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoCode();
    }
    if (n == 0) break;
    written += static_cast<std::uint32_t>(n);
  }
  return kErrorSuccess;
}

ErrorCode RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? kErrorSuccess : ErrnoCode();
}

PathKind ClassifyPath(const std::string& path, ErrorCode* error) {
  struct stat info;
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) {
    if (error != nullptr) *error = path.empty() ? kErrorFileNotFound : ErrnoCode();
    return PathKind::Missing;
  }
  if (S_ISLNK(info.st_mode)) return PathKind::Link;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  if (S_ISREG(info.st_mode)) return PathKind::File;
  return PathKind::Other;
}

}  // namespace platform
