// The probe of a file system's abilities on POSIX: hidden empty files of
// this run in the archive's folder, each name removed once the probe ends.
#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "beside_names_posix.h"
#include "file_system_abilities.h"
#include "file_system_posix.h"
#include "local_disks_posix.h"

namespace platform {
namespace {

using posix::ErrnoCode;

// The names the probe made, removed when it ends, whatever it found.
class ProbeNames {
 public:
  explicit ProbeNames(int folder) : folder_(folder) {}
  ProbeNames(const ProbeNames&) = delete;
  ProbeNames& operator=(const ProbeNames&) = delete;
  ~ProbeNames() {
    for (const std::string& name : names_) {
      if (::unlinkat(folder_, name.c_str(), 0) != 0) ::unlinkat(folder_, name.c_str(), 0);
    }
  }

  void Add(const std::string& name) { names_.push_back(name); }
  void Forget(const std::string& name) {
    names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
  }

 private:
  int folder_;
  std::vector<std::string> names_;
};

// Whether a failed call says that the file system does not do it, rather
// than that something went wrong this time (an I/O error, a broken
// connection), which is not learned.
bool Refused(int error) {
  switch (error) {
    case EINVAL:
    case EPERM:
    case ENOSYS:
    case EOPNOTSUPP:
    case EEXIST:
    case ENOTEMPTY:
    case EXDEV:
    case EMLINK:
    case EACCES:
    case EBUSY:
    case EISDIR:
      return true;
    default:
      return false;
  }
}

// A call that either worked, was refused, or failed for now.
ErrorCode Outcome(bool worked, bool& ability) {
  ability = worked;
  if (worked || Refused(errno)) return kErrorSuccess;
  return ErrnoCode();
}

ErrorCode CreateEmpty(int folder, ProbeNames& names, std::string& name) {
  File file;
  const ErrorCode code = posix::CreateHiddenBeside(folder, file, name);
  if (code != kErrorSuccess) return code;
  names.Add(name);
  return file.Close();
}

// A link is of use only where both names show the same file: sshfs, for
// one, numbers each name on its own unless told otherwise, so the second
// name could not be checked against the archive as opened.
bool SameFile(int folder, const std::string& first, const std::string& second) {
  struct stat one, other;
  return ::fstatat(folder, first.c_str(), &one, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(folder, second.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0 &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_nlink == 2;
}

bool CreatesUnnamed(int folder) {
  const File unnamed(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  return unnamed.IsOpen();
}

// A file system that answers "not supported" for a user attribute and for
// an ACL alike holds no extended attributes, so an archive there has none
// to carry. smbnetfs is one: it loses its connection to the server when it
// is asked for the list, which is then never asked.
bool HoldsAttributes(int folder, const std::string& name) {
  const File file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.IsOpen()) return true;
  const int fd = static_cast<int>(file.native());
  char value[1];
  for (const char* attribute : {"user.zelvora", "system.posix_acl_access"}) {
    if (::fgetxattr(fd, attribute, value, 0) >= 0 || errno != EOPNOTSUPP) return true;
  }
  return false;
}

// A rename over a name, tried while both files are open, as they are in a
// commit, and once more with both closed: an SMB share refuses it (EBUSY)
// while either is open.
ErrorCode TryRenameOver(int folder, const std::string& from, const std::string& to,
                        FileSystemAbilities& abilities) {
  {
    const File source(::openat(folder, from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const File target(::openat(folder, to.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (::renameat(folder, from.c_str(), folder, to.c_str()) == 0) {
      abilities.renameOver = true;
      return kErrorSuccess;
    }
    if (errno != EBUSY || !source.IsOpen() || !target.IsOpen()) {
      return Outcome(false, abilities.renameOver);
    }
  }
  abilities.renamesOpenFiles = false;
  return Outcome(::renameat(folder, from.c_str(), folder, to.c_str()) == 0, abilities.renameOver);
}

// The local file systems that have taken every step of the first form for
// years: nothing needs to be tried there. A file system in user space, a
// network share or anything else is probed.
bool KnownToExchange(int folder) {
  struct statfs info;
  if (::fstatfs(folder, &info) != 0) return false;
  return posix::OnLocalDisk(info) || static_cast<unsigned long>(info.f_type) == TMPFS_MAGIC;
}

}  // namespace

ErrorCode ProbeAbilities(File::Native folderNative, FileSystemAbilities& abilities) {
  const int folder = static_cast<int>(folderNative);
  if (KnownToExchange(folder)) {
    abilities = FileSystemAbilities{true, true, true, true, true, true};
    return kErrorSuccess;
  }
  ProbeNames names(folder);
  std::string first, second, third;
  ErrorCode code = CreateEmpty(folder, names, first);
  if (code == kErrorSuccess) code = CreateEmpty(folder, names, second);
  if (code != kErrorSuccess) return code;
  abilities.unnamedFiles = CreatesUnnamed(folder);
  abilities.attributes = HoldsAttributes(folder, first);
  code = Outcome(::renameat2(folder, first.c_str(), folder, second.c_str(), RENAME_EXCHANGE) == 0,
                 abilities.exchange);
  if (code != kErrorSuccess) return code;
  code = TryRenameOver(folder, first, second, abilities);
  if (code != kErrorSuccess) return code;
  if (abilities.renameOver) names.Forget(first);
  const std::string& linked = abilities.renameOver ? second : first;
  code = posix::LinkHiddenBeside(folder, linked, -1, third);
  if (code == kErrorSuccess) names.Add(third);
  abilities.hardLinks = code == kErrorSuccess && SameFile(folder, linked, third);
  return code == kErrorSuccess || Refused(errno) ? kErrorSuccess : code;
}

}  // namespace platform
