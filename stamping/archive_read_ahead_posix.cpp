// Reading archives ahead on POSIX: the front and the end of each archive are
// asked for (posix_fadvise), where the writer reads first, on one thread
// beside the walk.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "archive_read_ahead.h"
#include "file_system.h"
#include "file_system_posix.h"
#include "worker_pool.h"

namespace platform {
namespace {

constexpr off_t kFront = 1 << 20;  // the kernel's own read-ahead takes over behind it
constexpr off_t kEnd = 64 << 10;   // the end record and the central directory's end

// Only the disks of this machine gain from it: on a file system in user space
// or a share every look is a round trip to a server that the run is waiting
// on too, and tmpfs holds everything in memory already.
bool ReadsAheadThere(int folder) {
  struct statfs info;
  if (::fstatfs(folder, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

void ReadAhead(int folder, const std::string& name) {
  struct stat info;
  // A FIFO or a device is never opened: opening a device can act on it.
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
    return;
  }
  const File file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsOpen()) return;
  const int fd = posix::Descriptor(file);
  const off_t size = info.st_size;
  ::posix_fadvise(fd, 0, std::min(size, kFront), POSIX_FADV_WILLNEED);
  if (size > kFront) ::posix_fadvise(fd, std::max(kFront, size - kEnd), 0, POSIX_FADV_WILLNEED);
}

// Whether each file system of the run reads ahead, learned once, on the
// thread.
class LearnedFileSystems {
 public:
  bool ReadsAhead(std::uint64_t volume, int folder) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      const auto found = reads_.find(volume);
      if (found != reads_.end()) return found->second;
    }
    const bool reads = ReadsAheadThere(folder);
    const std::lock_guard<std::mutex> hold(lock_);
    reads_[volume] = reads;
    return reads;
  }

 private:
  std::mutex lock_;
  std::map<std::uint64_t, bool> reads_;
};

}  // namespace

struct ArchiveReadAhead::State {
  std::shared_ptr<File> folder;  // a descriptor of the walk's folder of its own
  FolderIdentity identity;
  LearnedFileSystems fileSystems;
  WorkerPool thread{1};  // last: it ends first, while the rest still stands
};

ArchiveReadAhead::ArchiveReadAhead() : state_(std::make_unique<State>()) {}
ArchiveReadAhead::~ArchiveReadAhead() = default;

// Called by the walk's thread alone.
void ArchiveReadAhead::Ask(const Folder& folder, const std::string& name) {
  State& state = *state_;
  if (!state.folder || !(state.identity == folder.identity())) {
    state.folder =
        std::make_shared<File>(::fcntl(posix::FolderDescriptor(folder), F_DUPFD_CLOEXEC, 0));
    state.identity = folder.identity();
  }
  const std::shared_ptr<File> own = state.folder;
  if (!own->IsOpen()) return;
  const std::uint64_t volume = folder.identity().volume;
  state.thread.Run([&state, own, volume, name] {
    const int descriptor = posix::Descriptor(*own);
    if (state.fileSystems.ReadsAhead(volume, descriptor)) ReadAhead(descriptor, name);
  });
}

}  // namespace platform
