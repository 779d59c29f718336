// Creating the copy on POSIX: a new file that only its owner may read, in
// the archive's folder, unnamed where the file system allows.
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "beside_names_posix.h"
#include "file_layer_native.h"
#include "file_system_abilities.h"
#include "file_system_posix.h"
#include "live_run_marks_posix.h"

namespace platform {
namespace {

using posix::Descriptor;
using posix::ErrnoCode;

constexpr int kNewFileFlags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Whether an unnamed file failed only because the file system (or an old
// kernel, which reads O_TMPFILE as O_DIRECTORY) has none.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// The archive's extended attributes are listed before any copy is made
// beside it, as the copy will need them: a list that fails on a lost
// connection to a server would keep such a copy from being removed too.
// `none` tells whether there is anything to carry.
ErrorCode ListAttributes(int archive, bool& none) {
  const ssize_t size = ::flistxattr(archive, nullptr, 0);
  if (size >= 0 || errno == ENOTSUP || errno == ENOSYS) {
    none = size <= 0;
    return kErrorSuccess;
  }
  return ErrnoCode();
}

}  // namespace

// One more try when the first fails, so that a passing fault leaves nothing
// behind.
bool native::RemoveCopy(const File& folder, const std::string& path) {
  const auto remove = [&] {
    if (folder.IsOpen()) return ::unlinkat(Descriptor(folder), path.c_str(), 0) == 0;
    return ::unlink(path.c_str()) == 0;
  };
  return remove() || (errno != ENOENT && remove());
}

bool FirstCopyGoesBeside() { return true; }

ErrorCode CreateTempCopy(const std::string& path, TempCopy& copy) {
  copy.Start(false);
  copy.file_ = File(::open(path.c_str(), O_RDWR | kNewFileFlags, 0600));
  if (!copy.file_.IsOpen()) return ErrnoCode();
  copy.path_ = path;
  return kErrorSuccess;
}

ErrorCode CreateCopyBeside(const OpenedArchive& archive, TempCopy& copy) {
  copy.Start(true);
  // Nothing is copied where the copy could not take the archive's place.
  CommitForm form = CommitForm::None;
  FileSystemAbilities abilities;
  const ErrorCode formCode = CommitFormOf(archive, form, abilities);
  if (formCode != kErrorSuccess) return formCode;
  copy.archiveHadNoAttributes_ = true;
  if (abilities.attributes) {
    const ErrorCode listed =
        ListAttributes(Descriptor(archive.file()), copy.archiveHadNoAttributes_);
    if (listed != kErrorSuccess) return listed;
  }
  copy.folder_ = File(::fcntl(Descriptor(archive.folder()), F_DUPFD_CLOEXEC, 0));
  if (!copy.folder_.IsOpen()) return ErrnoCode();
  const int folder = Descriptor(copy.folder_);
  // Unnamed, the copy cannot be opened, swapped or left behind by name: it
  // gets one only right before it takes the archive's place, by a link,
  // which the third form has not.
  if (abilities.unnamedFiles && form != CommitForm::RenameOver) {
    copy.file_ = File(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (copy.file_.IsOpen()) {
      posix::MarkCopyAlive(Descriptor(copy.file_));  // before it ever has a name
      return kErrorSuccess;
    }
    if (!NoUnnamedFiles(errno)) return ErrnoCode();
  }
  return posix::CreateHiddenBeside(folder, copy.file_, copy.path_);
}

}  // namespace platform
