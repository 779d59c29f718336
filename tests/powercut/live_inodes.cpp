/*
 * Pins inodes with O_PATH descriptors and reads them through these instead of by name. Paths enter
 * through Hold and HoldAt, which fill held_; the other methods take an inode number, and at()
 * throws if it was not held before. Entries holds what it lists, so a walk from a held root can go
 * on into each folder it finds.
 */
#include "live_inodes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace powercut {
namespace {

// An O_PATH descriptor cannot be read from. Opening its entry in /proc gives a readable one for
// the same inode, even after a rename or removal.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

char KindOf(mode_t mode) {
  if (S_ISREG(mode)) return 'f';
  if (S_ISDIR(mode)) return 'd';
  if (S_ISLNK(mode)) return 'l';
  return 'o';
}

void CopyAll(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0) throw std::runtime_error("reading a live file failed");
    if (n == 0) return;
    // A short write counts as a failure too, so a copy that is returned is whole.
    if (::write(to, buffer, static_cast<std::size_t>(n)) != n) {
      throw std::runtime_error("writing a copy into the store failed");
    }
  }
}

}  // namespace

LiveInodes::~LiveInodes() {
  for (const auto& [inode, fd] : held_) ::close(fd);
}

ino_t LiveInodes::Hold(const std::string& path) { return HoldAt(AT_FDCWD, path); }

ino_t LiveInodes::HoldAt(int folderFd, const std::string& name) {
  struct stat info;
  // Neither this call nor the open below follows a link, so a link is held as an inode of its own.
  if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  // A second name of the same inode, such as a hard link, finds it held and opens nothing.
  if (held_.count(info.st_ino) == 0) {
    const int fd = ::openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    held_[info.st_ino] = fd;
  }
  return info.st_ino;
}

InodeRecord LiveInodes::Describe(ino_t inode) const {
  const int fd = held_.at(inode);
  struct stat info;
  if (::fstat(fd, &info) != 0) throw std::runtime_error("a held inode cannot be read");
  InodeRecord record;
  record.kind = KindOf(info.st_mode);
  record.mode = info.st_mode;
  record.uid = info.st_uid;
  record.gid = info.st_gid;
  if (record.kind == 'l') {
    char target[4096];
    // The empty path makes the call read the link that the descriptor itself stands for. The
    // result has no closing zero, hence the length.
    const ssize_t n = ::readlinkat(fd, "", target, sizeof target);
    if (n > 0) record.linkTarget.assign(target, static_cast<std::size_t>(n));
  }
  return record;
}

InodeRecord LiveInodes::DescribeWithData(ino_t inode) {
  InodeRecord record = Describe(inode);
  if (record.kind == 'f') record.blob = CopyData(inode);
  return record;
}

std::string LiveInodes::CopyData(ino_t inode) {
  const int from = ::open(ProcPath(held_.at(inode)).c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) throw std::runtime_error("a held file cannot be opened");
  // The count gives blob-1, blob-2 and so on; with O_EXCL a name left in the store by an earlier
  // run makes the copy fail.
  const std::string name = "blob-" + std::to_string(++copies_);
  const int to =
      ::open((store_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (to < 0) {
    ::close(from);
    throw std::runtime_error("the store refuses a copy");
  }
  CopyAll(from, to);
  ::close(from);
  ::close(to);
  return name;
}

FolderEntries LiveInodes::Entries(ino_t folder) {
  FolderEntries entries;
  const int fd = ::open(ProcPath(held_.at(folder)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entries;  // gone: it has no entries any more
  // The listing takes over the descriptor, so closedir closes both.
  DIR* listing = ::fdopendir(fd);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const ino_t inode = HoldAt(fd, name);
    // An entry that vanished since it was listed gives 0 and is left out.
    if (inode != 0) entries[name] = inode;
  }
  ::closedir(listing);
  return entries;
}

// The numbers are copied, so inodes that get held while a caller goes through them do not join
// that round.
std::vector<ino_t> LiveInodes::All() const {
  std::vector<ino_t> all;
  for (const auto& [inode, fd] : held_) all.push_back(inode);
  return all;
}

}  // namespace powercut
