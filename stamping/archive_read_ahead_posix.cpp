// Reading and looking at archives ahead on POSIX: a few threads beside the
// walk read each archive's end record and decide what the run makes of it,
// with the writer's own functions, and ask the system for the front of an
// archive that is to be copied (posix_fadvise) where the copy reads it.
// They open one archive at a time by its path and hold no folder open, so
// that they take nothing of what the walk may hold open; the walk trusts a
// look only once its own folder confirms that the name leads to the file
// looked at, unchanged.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "archive_read_ahead.h"
#include "comment_plan.h"
#include "file_system.h"
#include "file_system_posix.h"
#include "local_disks_posix.h"
#include "worker_pool.h"
#include "zip_end_record.h"

namespace platform {
namespace {

constexpr off_t kFront = 1 << 20;  // the kernel's own read-ahead takes over behind it
constexpr unsigned kMostLookingThreads = 8;

// What of an archive is read ahead on a file system. Only the disks of this
// machine gain from it: on a file system in user space or a share every look
// is a round trip to a server that the run is waiting on too, and tmpfs
// holds everything in memory already. On XFS and btrfs the copy shares the
// blocks of the archive's front and never reads them.
enum class ReadAhead { None, Tail, TailAndFront };

ReadAhead ReadAheadThere(const std::string& folder) {
  struct statfs info;
  if (::statfs(folder.c_str(), &info) != 0 || !posix::OnLocalDisk(info)) return ReadAhead::None;
  const bool sharesBlocks = info.f_type == XFS_SUPER_MAGIC || info.f_type == BTRFS_SUPER_MAGIC;
  return sharesBlocks ? ReadAhead::Tail : ReadAhead::TailAndFront;
}

// The file as a look saw it: what the walk compares with its own fstatat.
struct Seen {
  dev_t volume = 0;
  ino_t fileId = 0;
  off_t size = 0;
  std::int64_t modified = 0;
  std::int64_t statusChanged = 0;
};

Seen SeenOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, posix::Nanoseconds(info.st_mtim),
          posix::Nanoseconds(info.st_ctim)};
}

bool SameAsSeen(const struct stat& info, const Seen& seen) {
  const Seen now = SeenOf(info);
  return S_ISREG(info.st_mode) && now.volume == seen.volume && now.fileId == seen.fileId &&
         now.size == seen.size && now.modified == seen.modified &&
         now.statusChanged == seen.statusChanged;
}

// One archive's look, filled on a thread and read by the walk once done.
struct Look {
  std::mutex mutex;
  std::condition_variable came;
  bool done = false;  // under mutex
  bool sent = false;  // the walk's alone: handed to a thread
  bool leftAsItIs = false;
  ArchiveOutcome outcome = ArchiveOutcome::NoEndRecord;
  Seen seen;
};

// The writer opens it only when it may replace it; a look at one it may not
// is left to the writer, which refuses it as always.
bool MayReplace(const std::string& path, const struct stat& info) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  return errno != EROFS && info.st_uid == ::geteuid();
}

// The end record as the writer finds it; false when a read failed.
bool PlanOf(const File& file, std::uint64_t size, const std::string& comment, CommentMode mode,
            CommentPlan& plan) {
  bool readFailed = false;
  const ZipEndRecord record =
      LocateZipEndRecord(size, [&](std::uint64_t offset, std::uint32_t count, unsigned char* into) {
        std::uint32_t got = 0;
        const ErrorCode code = ReadBlockAt(file, offset, into, count, got);
        if (code != kErrorSuccess) readFailed = true;
        return code == kErrorSuccess && got == count;
      });
  if (readFailed) return false;
  plan = PlanComment(record, mode, comment);
  return true;
}

// An archive open for its look, its tail asked for from the disk.
struct Opened {
  File file;
  struct stat info {};
};

// The tail that the end record is looked for in: the record, the longest
// comment and the longest padding.
constexpr off_t kTail = kEndRecordSize + 65535 + kLongestPadding;

bool OpenToLook(const std::string& path, Opened& opened) {
  struct stat& info = opened.info;
  // A FIFO or a device is never opened: opening a device can act on it.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  opened.file = File(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!opened.file.IsOpen()) return false;
  const int fd = posix::Descriptor(opened.file);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  ::posix_fadvise(fd, std::max<off_t>(0, info.st_size - kTail), 0, POSIX_FADV_WILLNEED);
  return true;
}

void LookAt(const std::string& path, const Opened& opened, const std::string& comment,
            CommentMode mode, bool looks, ReadAhead reach, Look& look) {
  const struct stat& info = opened.info;
  const off_t size = info.st_size;
  CommentPlan plan;
  if (looks && MayReplace(path, info) &&
      PlanOf(opened.file, static_cast<std::uint64_t>(size), comment, mode, plan) &&
      !plan.ChangesBytes()) {
    look.outcome = plan.outcome;
    look.seen = SeenOf(info);
    look.leftAsItIs = true;
    return;
  }
  if (reach != ReadAhead::TailAndFront) return;
  ::posix_fadvise(posix::Descriptor(opened.file), 0, std::min(size, kFront), POSIX_FADV_WILLNEED);
}

// Whether each file system of the run reads ahead, learned once, by the walk.
class LearnedFileSystems {
 public:
  ReadAhead ReachOf(std::uint64_t volume, const std::string& path) {
    const auto found = reaches_.find(volume);
    if (found != reaches_.end()) return found->second;
    const ReadAhead reach = ReadAheadThere(posix::FolderOf(path));
    reaches_[volume] = reach;
    return reach;
  }

 private:
  std::map<std::uint64_t, ReadAhead> reaches_;
};

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Signals meant for the run (a stop, a kill) are taken on its other threads.
void KeepSignalsOff() {
  thread_local bool kept = false;
  if (kept) return;
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  kept = true;
}

void MarkDone(Look& look) {
  {
    const std::lock_guard<std::mutex> lock(look.mutex);
    look.done = true;
  }
  look.came.notify_one();
}

bool IsDone(Look& look) {
  const std::lock_guard<std::mutex> lock(look.mutex);
  return look.done;
}

// A look that is under way is waited for: the walk's own open would wait
// for the same reads.
void WaitFor(Look& look) {
  std::unique_lock<std::mutex> lock(look.mutex);
  look.came.wait(lock, [&] { return look.done; });
}

// Each thread holds one archive open at a time: under a low limit of open
// files the writer keeps what it needs.
unsigned LookingThreads() {
  unsigned most = kMostLookingThreads;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    most = static_cast<unsigned>(std::min<rlim_t>(most, limit.rlim_cur / 64));
  }
  return std::clamp(std::thread::hardware_concurrency(), 1u, std::max(most, 1u));
}

}  // namespace

// A few looks go to a thread at once: handing each over alone would cost the
// walk a wake-up of a thread per archive.
constexpr std::size_t kLooksPerJob = 4;

struct Asked {
  std::string path;
  ReadAhead reach;
  std::shared_ptr<Look> look;
};

struct ArchiveReadAhead::State {
  State(std::string comment, CommentMode mode, bool looks)
      : comment(std::move(comment)), mode(mode), looks(looks) {}

  // The walk's alone, as is everything up to `threads`.
  void Send() {
    if (unsent.empty()) return;
    for (const Asked& asked : unsent) asked.look->sent = true;
    threads.Run([this, job = std::move(unsent)] {
      if (std::this_thread::get_id() != walk) KeepSignalsOff();
      // Every tail of the job is asked for before the first is read, so
      // that the disk has them all to fetch at once.
      std::array<Opened, kLooksPerJob> opened;
      for (std::size_t i = 0; i < job.size(); ++i) {
        if (!OpenToLook(job[i].path, opened[i])) opened[i].file.Close();
      }
      for (std::size_t i = 0; i < job.size(); ++i) {
        const Asked& asked = job[i];
        if (opened[i].file.IsOpen()) {
          LookAt(asked.path, opened[i], comment, mode, looks, asked.reach, *asked.look);
        }
        opened[i].file.Close();
        MarkDone(*asked.look);
      }
    });
    unsent.clear();
  }

  const std::string comment;
  const CommentMode mode;
  const bool looks;
  // A job that finds no thread runs on the walk's: it keeps its signals.
  const std::thread::id walk = std::this_thread::get_id();
  LearnedFileSystems fileSystems;
  // The looks asked for and not yet taken, and those not yet handed over.
  std::map<std::string, std::shared_ptr<Look>> pending;
  std::vector<Asked> unsent;
  // Last: it ends first, while the rest still stands.
  WorkerPool threads{LookingThreads(), WorkerPool::Waking::WhenBehind};
};

ArchiveReadAhead::ArchiveReadAhead(const std::string& comment, CommentMode mode, bool looks)
    : state_(std::make_unique<State>(comment, mode, looks)) {}

ArchiveReadAhead::~ArchiveReadAhead() = default;

void ArchiveReadAhead::Ask(const Folder& folder, const std::string& path) {
  State& state = *state_;
  const ReadAhead reach = state.fileSystems.ReachOf(folder.identity().volume, path);
  if (reach == ReadAhead::None) return;
  auto look = std::make_shared<Look>();
  state.pending[path] = look;
  state.unsent.push_back({path, reach, std::move(look)});
  if (state.unsent.size() >= kLooksPerJob) state.Send();
}

std::optional<ArchiveOutcome> ArchiveReadAhead::OutcomeLeftAsItIs(const Folder& folder,
                                                                  const std::string& path) {
  State& state = *state_;
  const auto found = state.pending.find(path);
  if (found == state.pending.end()) return std::nullopt;
  const std::shared_ptr<Look> look = std::move(found->second);
  state.pending.erase(found);
  if (!look->sent) state.Send();
  if (!IsDone(*look)) {
    state.threads.Hurry();
    WaitFor(*look);
  }
  if (!look->leftAsItIs) return std::nullopt;
  struct stat now;
  if (::fstatat(posix::FolderDescriptor(folder), LastComponent(path).c_str(), &now,
                AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameAsSeen(now, look->seen)) {
    return std::nullopt;
  }
  return look->outcome;
}

}  // namespace platform
