// Creating the copy on POSIX: a new file that only its owner may read, in
// the temporary folder, or beside the archive, unnamed where possible.
#include <fcntl.h>
#include <unistd.h>

#include "file_system_posix.h"
#include "temp_names.h"

namespace platform {
namespace {

using posix::ErrnoCode;

constexpr int kNewFileFlags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// A named new file in the archive's folder, under the first free name beside
// it; a name that exists is passed over, never replaced.
ErrorCode CreateNamedBeside(const std::string& folder, File& file, std::string& path) {
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string candidate = folder + "/" + BesideName(::getpid(), attempt);
    file = File(::open(candidate.c_str(), O_RDWR | kNewFileFlags, 0600));
    if (file.IsOpen()) {
      path = candidate;
      return kErrorSuccess;
    }
    if (errno != EEXIST) return ErrnoCode();
  }
  return kErrorFileExists;
}

// An unnamed new file in the archive's folder: a run killed while it copies
// leaves nothing behind there. Closed where the file system has no such files.
File CreateUnnamedBeside(const std::string& folder) {
#ifdef O_TMPFILE
  return File(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
#else
  return File();
#endif
}

}  // namespace

ErrorCode CreateTempCopy(const std::string& path, TempCopy& copy) {
  copy.Start(false);
  copy.file_ = File(::open(path.c_str(), O_RDWR | kNewFileFlags, 0600));
  if (!copy.file_.IsOpen()) return ErrnoCode();
  copy.path_ = path;
  return kErrorSuccess;
}

ErrorCode CreateCopyBeside(const std::string& archivePath, TempCopy& copy) {
  copy.Start(true);
  const std::string folder = posix::FolderOf(archivePath);
  copy.file_ = CreateUnnamedBeside(folder);
  if (copy.file_.IsOpen()) return kErrorSuccess;
  return CreateNamedBeside(folder, copy.file_, copy.path_);
}

}  // namespace platform
