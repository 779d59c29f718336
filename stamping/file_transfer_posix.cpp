// Copies inside the kernel and early write-back on Linux.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "file_system_posix.h"
#include "file_transfer.h"

namespace platform {

namespace {

// The answers of a kernel or file system that does not copy between these
// two files; the bytes then go through read and write.
bool Refused(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         // NOLINTNEXTLINE(misc-redundant-expression): ENOTSUP is EOPNOTSUPP on Linux only
         error == ENOTSUP || error == EBADF || error == ETXTBSY;
}

// The answers of a file system that shares no blocks between these two
// files (another file system, no reflinks, ext4, tmpfs, a FUSE server) or
// not these blocks.
bool SharesNothing(int error) {
  return Refused(error) || error == ENOTTY || error == EPERM || error == EISDIR;
}

}  // namespace

ErrorCode ShareRange(const File& from, const File& to, std::uint64_t offset, std::uint64_t length) {
  file_clone_range range{};
  range.src_fd = posix::Descriptor(from);
  range.src_offset = offset;
  range.src_length = length;
  range.dest_offset = offset;
  int result;
  do {
    result = ::ioctl(posix::Descriptor(to), FICLONERANGE, &range);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return kErrorSuccess;
  return SharesNothing(errno) ? kErrorNotSupported : posix::ErrnoCode();
}

ErrorCode MoveBothTo(const File& from, const File& to, std::uint64_t offset) {
  for (const File* file : {&from, &to}) {
    if (::lseek(posix::Descriptor(*file), static_cast<off_t>(offset), SEEK_SET) < 0) {
      return posix::ErrnoCode();
    }
  }
  return kErrorSuccess;
}

ErrorCode CopyAgainFromStart(const File& from, const File& to) {
  if (::ftruncate(posix::Descriptor(to), 0) != 0) return posix::ErrnoCode();
  return MoveBothTo(from, to, 0);
}

ErrorCode CopyRange(const File& from, const File& to, std::uint32_t wanted, std::uint32_t& copied) {
  copied = 0;
  while (copied < wanted) {
    const ssize_t n = ::copy_file_range(posix::Descriptor(from), nullptr, posix::Descriptor(to),
                                        nullptr, wanted - copied, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (copied == 0 && Refused(errno)) return kErrorNotSupported;
      return posix::ErrnoCode();
    }
    if (n == 0) break;
    copied += static_cast<std::uint32_t>(n);
  }
  return kErrorSuccess;
}

namespace {

// Starting write-back can wait for the disk's queue for a long time, so it
// is done by a thread of its own, never by the window's: each request holds
// a descriptor of its own, and requests beyond a few waiting are dropped. A
// failure only means that the sync writes those bytes itself.
class WriteBackStarter {
 public:
  static WriteBackStarter& Instance() {
    // Never destroyed: its thread may still wait when the program ends.
    static WriteBackStarter* const instance = new WriteBackStarter;  // NOLINT(*-owning-memory)
    return *instance;
  }

  void Request(int fd, std::uint64_t offset, std::uint64_t length) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Started() || requests_.size() >= kMostWaiting) {
      ::close(own);
      return;
    }
    requests_.push_back({own, offset, length});
    waiting_.notify_one();
  }

 private:
  struct Range {
    int fd;
    std::uint64_t offset;
    std::uint64_t length;
  };
  static constexpr std::size_t kMostWaiting = 16;

  bool Started() {
    if (started_) return true;
    try {
      std::thread(&WriteBackStarter::Serve, this).detach();
      started_ = true;
    } catch (const std::system_error&) {
    }
    return started_;
  }

  void Serve() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      waiting_.wait(lock, [this] { return !requests_.empty(); });
      const Range range = requests_.front();
      requests_.pop_front();
      lock.unlock();
      ::sync_file_range(range.fd, static_cast<off_t>(range.offset),
                        static_cast<off_t>(range.length), SYNC_FILE_RANGE_WRITE);
      ::close(range.fd);
    }
  }

  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<Range> requests_;
  bool started_ = false;
};

}  // namespace

void StartWriteBack(const File& file, std::uint64_t offset, std::uint64_t length) {
  WriteBackStarter::Instance().Request(posix::Descriptor(file), offset, length);
}

// A waiting copy holds three descriptors (the copy, its folder, the
// archive's folder); an eighth of the limit leaves most to the walk.
std::uint32_t CopiesThatMayWaitOpen() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
  return static_cast<std::uint32_t>(std::min<rlim_t>(limit.rlim_cur / 8, 256));
}

}  // namespace platform
