// crash-safe-floor [--folder-sync-per-folder] [--threads N] COMMENT_FILE ROOT
//
// The fastest program with the same promise as zelvora-cli that the benchmark
// knows: an archive is replaced only by a complete copy that is on the disk,
// and it counts once its new name is on the disk too. For each archive, in a
// pool of threads: its end record is read from its tail; an archive with a
// comment is left as it is (a re-run only looks). Otherwise one
// copy_file_range copies all but the comment's length into a new file in the
// archive's folder, the length and the comment are written behind, the copy
// is synced, renamed over the archive, and the folder is synced. With
// --folder-sync-per-folder a folder is synced once, by whichever thread
// renames the last archive in it, and its archives count then.
//
// It does nothing else that zelvora-cli does (no claim on the archive, no
// check that the archive stayed the same, no attributes, no Report): a floor,
// not a peer in features. Prints "stamped N skipped M" on stdout; exits 1 on
// the first failure, naming it.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kEndRecordSize = 22;

struct Folder {
  std::string path;
  int fd = -1;
  std::atomic<std::size_t> left{0};  // archives not yet renamed into it
};

struct Archive {
  Folder* folder;
  std::string name;
};

struct Run {
  std::string comment;
  bool syncPerFolder = false;
  std::vector<std::unique_ptr<Folder>> folders;
  std::vector<Archive> archives;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> stamped{0};
  std::atomic<std::size_t> skipped{0};
  std::mutex failureLock;
  std::string failure;
};

void Fail(Run& run, const std::string& what) {
  const std::string text = what + ": " + std::strerror(errno);
  std::lock_guard<std::mutex> lock(run.failureLock);
  if (run.failure.empty()) run.failure = text;
}

bool IsArchiveName(const char* name) {
  const std::size_t n = std::strlen(name);
  return n >= 3 && ::strcasecmp(name + n - 3, "zip") == 0;
}

// The entry's type, asked of the file system where the listing leaves it open.
unsigned char TypeOf(int folder, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat info;
  if (::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  if (S_ISDIR(info.st_mode)) return DT_DIR;
  return S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Every folder stays open for its syncs, and every thread holds two files:
// the soft limit on descriptors goes up to the hard one.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Lists the tree under `path` depth first, each folder once.
bool Walk(Run& run, const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  auto folder = std::make_unique<Folder>();
  folder->path = path;
  folder->fd = ::dirfd(dir);
  std::vector<std::string> subfolders;
  std::size_t found = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const unsigned char type = TypeOf(folder->fd, *entry);
    if (type == DT_DIR) {
      subfolders.push_back(path + "/" + entry->d_name);
    } else if (type == DT_REG && IsArchiveName(entry->d_name)) {
      run.archives.push_back({folder.get(), entry->d_name});
      ++found;
    }
  }
  folder->left = found;
  // The folder stays open for its syncs; the stream is never closed.
  run.folders.push_back(std::move(folder));
  for (const std::string& sub : subfolders) {
    if (!Walk(run, sub)) return false;
  }
  return true;
}

// Whether the archive ends in an end record that holds a comment: the last
// bytes are read once and the record is looked for as far back as a
// comment of up to that many bytes reaches.
bool HasComment(int fd, off_t size) {
  unsigned char tail[4096];
  const off_t length = std::min<off_t>(size, sizeof tail);
  if (::pread(fd, tail, static_cast<std::size_t>(length), size - length) != length) return false;
  for (off_t at = length - static_cast<off_t>(kEndRecordSize); at >= 0; --at) {
    const unsigned char* r = tail + at;
    if (r[0] != 'P' || r[1] != 'K' || r[2] != 5 || r[3] != 6) continue;
    const off_t commentLength = r[20] | (r[21] << 8);
    if (at + static_cast<off_t>(kEndRecordSize) + commentLength == length) return commentLength > 0;
  }
  return false;
}

bool Stamp(Run& run, const Archive& archive, int index) {
  const int folder = archive.folder->fd;
  const std::string where = archive.folder->path + "/" + archive.name;
  const int from = ::openat(folder, archive.name.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return Fail(run, "open " + where), false;
  struct stat info;
  if (::fstat(from, &info) != 0) return Fail(run, "fstat " + where), ::close(from), false;
  if (HasComment(from, info.st_size)) {
    ::close(from);
    ++run.skipped;
    if (archive.folder->left.fetch_sub(1) == 1 && run.syncPerFolder) ::fsync(folder);
    return true;
  }
  const std::string copyName = "." + archive.name + "." + std::to_string(index) + ".floor";
  const int to = ::openat(folder, copyName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (to < 0) return Fail(run, "create " + copyName), ::close(from), false;
  // The comment's length field is the last two bytes of an archive without one.
  std::size_t kept = static_cast<std::size_t>(info.st_size) - 2;
  bool ok = true;
  while (ok && kept > 0) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, kept, 0);
    ok = n > 0;
    if (ok) kept -= static_cast<std::size_t>(n);
  }
  std::string ending(2, '\0');
  ending[0] = static_cast<char>(run.comment.size() & 0xff);
  ending[1] = static_cast<char>(run.comment.size() >> 8);
  ending += run.comment;
  ok = ok && ::write(to, ending.data(), ending.size()) == static_cast<ssize_t>(ending.size());
  ok = ok && ::fsync(to) == 0;
  ok = ok && ::renameat(folder, copyName.c_str(), folder, archive.name.c_str()) == 0;
  if (!ok) Fail(run, "replace " + where);
  ::close(to);
  ::close(from);
  if (!ok) return false;
  // Per folder, the last archive renamed into it syncs it once for all of
  // them; otherwise every archive syncs its folder itself.
  const bool syncs = !run.syncPerFolder || archive.folder->left.fetch_sub(1) == 1;
  if (syncs && ::fsync(folder) != 0) return Fail(run, "fsync " + archive.folder->path), false;
  ++run.stamped;
  return true;
}

void Serve(Run& run) {
  for (;;) {
    const std::size_t i = run.next++;
    if (i >= run.archives.size()) return;
    if (!Stamp(run, run.archives[i], static_cast<int>(i))) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Run run;
  int threads = 64;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--folder-sync-per-folder") == 0) {
      run.syncPerFolder = true;
    } else if (std::strcmp(argv[arg], "--threads") == 0 && arg + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++arg]));
    } else {
      break;
    }
  }
  if (argc - arg != 2) {
    std::fprintf(stderr,
                 "usage: crash-safe-floor [--folder-sync-per-folder] [--threads N] "
                 "COMMENT_FILE ROOT\n");
    return 64;
  }
  std::ifstream commentFile(argv[arg], std::ios::binary);
  run.comment.assign(std::istreambuf_iterator<char>(commentFile), {});
  if (!commentFile.good() && !commentFile.eof()) {
    std::perror(argv[arg]);
    return 66;
  }
  RaiseDescriptorLimit();
  if (!Walk(run, argv[arg + 1])) {
    std::perror(argv[arg + 1]);
    return 66;
  }
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back(Serve, std::ref(run));
  for (std::thread& t : pool) t.join();
  if (!run.failure.empty()) {
    std::fprintf(stderr, "crash-safe-floor: %s\n", run.failure.c_str());
    return 1;
  }
  std::printf("stamped %zu skipped %zu\n", run.stamped.load(), run.skipped.load());
  return 0;
}
