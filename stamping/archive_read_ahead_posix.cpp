// Reading archives ahead on POSIX: the front and the end of each archive are
// asked for (posix_fadvise), where the writer reads first, on one thread
// beside the walk. It opens one archive at a time by its path and holds no
// folder open, so that it takes nothing of what the walk may hold open.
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
bool ReadsAheadThere(const std::string& folder) {
  struct statfs info;
  if (::statfs(folder.c_str(), &info) != 0) return false;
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

void ReadAhead(const std::string& path) {
  struct stat info;
  // A FIFO or a device is never opened: opening a device can act on it.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const File file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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
  bool ReadsAhead(std::uint64_t volume, const std::string& path) {
    const auto found = reads_.find(volume);
    if (found != reads_.end()) return found->second;
    const bool reads = ReadsAheadThere(posix::FolderOf(path));
    reads_[volume] = reads;
    return reads;
  }

 private:
  std::map<std::uint64_t, bool> reads_;
};

}  // namespace

struct ArchiveReadAhead::State {
  LearnedFileSystems fileSystems;  // the thread's alone
  WorkerPool thread{1};            // last: it ends first, while the rest still stands
};

ArchiveReadAhead::ArchiveReadAhead() : state_(std::make_unique<State>()) {}
ArchiveReadAhead::~ArchiveReadAhead() = default;

void ArchiveReadAhead::Ask(const Folder& folder, const std::string& path) {
  State& state = *state_;
  const std::uint64_t volume = folder.identity().volume;
  state.thread.Run([&state, volume, path] {
    if (state.fileSystems.ReadsAhead(volume, path)) ReadAhead(path);
  });
}

}  // namespace platform
