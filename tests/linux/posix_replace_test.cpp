// How the copy takes the archive's place on POSIX: atomically, with the
// archive's mode, owner and group, and never by writing into the archive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "batch_run.h"
#include "command.h"
#include "io_error.h"
#include "process_threads.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_comment_writer.h"
#include "zip_fixture.h"

namespace {

// Uses lstat, so a symbolic link would be described itself, not its target. A failure is recorded
// against the test and the result is then all zeros.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

class ReplaceTest : public ::testing::Test {
 protected:
  // The temporary folder and RunCounters belong to the whole process, not to the fixture, so each
  // test sets them anew before it starts.
  void SetUp() override {
    MakeFolders(tempFolder);
    UseTempFolder(tempFolder + "/");
    RunCounters = TRunCounters{};
    WriteFileBytes(archive, fresh);
  }
  void TearDown() override { EXPECT_TRUE(TempFilesIn(tempFolder).empty()); }

  // Stays the first member: the initializers of tempFolder and archive below build their paths
  // from it, and members are initialized in the order of their declaration.
  ScratchFolder scratch;
  std::string tempFolder = scratch / "tmp";
  std::string archive = scratch / "arsiv.zip";
  std::string fresh = StoredZip({{"a.txt", "merhaba"}});
  RecordingWindow window;
};

// Keeps this process's files below `limit` bytes for its scope; writes past
// it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit goes down. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

}  // namespace

TEST_F(ReplaceTest, TheArchiveIsReplacedNeverWrittenInPlace) {
  const std::string otherLink = scratch / "ikinci-ad.zip";
  ASSERT_EQ(::link(archive.c_str(), otherLink.c_str()), 0);
  // The second name keeps the old inode alive. A write in place would show through that name, and
  // a replacement shows as a new inode number under the archive's name.
  const ino_t before = StatOf(archive).st_ino;

  ASSERT_EQ(AddZipComment(archive, "yorum", window), 0);

  EXPECT_EQ(ReadFileBytes(archive), WithComment(fresh, "yorum"));
  EXPECT_NE(StatOf(archive).st_ino, before);
  EXPECT_EQ(ReadFileBytes(otherLink), fresh);  // the old file was only read
}

TEST_F(ReplaceTest, TheCopyKeepsTheArchivesModeOwnerAndGroup) {
  const struct {
    mode_t mode;
    uid_t owner;
    gid_t group;
  } kCases[] = {{0644, 0, 0}, {0444, 0, 0}, {0751, 65534, 65534}, {02640, 65534, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "mode " << std::oct << c.mode << std::dec << ", owner "
                                      << c.owner << ", group " << c.group);
    // Only root can give a file to another owner or group, so other users run just the cases that
    // match their own ids.
    if ((c.owner != ::geteuid() || c.group != ::getegid()) && ::geteuid() != 0) continue;
    WriteFileBytes(archive, fresh);
    // chown comes before chmod because a change of owner can clear the set-group-ID bit, which the
    // mode 02640 needs.
    ASSERT_EQ(::chown(archive.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(archive.c_str(), c.mode), 0);

    ASSERT_EQ(AddZipComment(archive, "yorum", window), 0);

    const struct stat after = StatOf(archive);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(ArchiveCommentOf(ReadFileBytes(archive)), "yorum");
  }
}

// The open files of this process that have no name, in `folder`.
std::vector<struct stat> UnnamedFilesIn(const std::string& folder) {
  std::vector<struct stat> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    // Linux shows an open file made without a name as "folder/#number (deleted)", so the "/#"
    // after the folder picks these out. A link that could not be read gives an empty target and is
    // passed over.
    if (target.rfind(folder + "/#", 0) != 0) continue;
    struct stat info {};
    // stat on the /proc entry reaches the open file itself, although no path leads to it any more.
    if (::stat(entry.path().c_str(), &info) == 0) found.push_back(info);
  }
  return found;
}

TEST_F(ReplaceTest, TheCopyHasNoNameAndOnlyItsOwnerMayReadItWhileItIsWritten) {
  WriteFileBytes(archive, StoredZipOfSize(2 * kCopyBlockSize));
  ASSERT_EQ(::chmod(archive.c_str(), 0644), 0);
  int checked = 0;
  int copyProcessings = 0;
  window.onProcess = [&](RecordingWindow&) {
    if (!ServedByTheCopy()) return;  // the commit names the copy and gives it its rights
    ++copyProcessings;
    EXPECT_TRUE(TempFilesIn(scratch.path()).empty());
    EXPECT_TRUE(TempFilesIn(tempFolder).empty());
    for (const struct stat& info : UnnamedFilesIn(scratch.path())) {
      EXPECT_TRUE(S_ISREG(info.st_mode));
      // The archive is 0644, but the unfinished copy must be narrower; the archive's mode appears
      // only at the end, as the last check shows.
      EXPECT_EQ(info.st_mode & 0777, 0600u);
      EXPECT_EQ(info.st_nlink, 0u);
      ++checked;
    }
  };
  ASSERT_EQ(AddZipComment(archive, "yorum", window), 0);
  // One unnamed file for each processing, 2 and 2 here. Without this count the loop above would
  // also pass when it found no file at all.
  EXPECT_EQ(checked, copyProcessings);
  EXPECT_EQ(copyProcessings, 2);
  EXPECT_EQ(StatOf(archive).st_mode & 0777, 0644u);
}

TEST_F(ReplaceTest, ATempFolderOnAnotherFileSystemIsNotUsed) {
  struct stat shm {};
  if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == StatOf(scratch.path()).st_dev) {
    GTEST_SKIP() << "no second file system for the temporary folder";
  }
  // An array rather than a pointer to a literal, because mkdtemp writes the final name over the X
  // characters.
  char pattern[] = "/dev/shm/zelvora-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string otherTemp = pattern;
  UseTempFolder(otherTemp + "/");
  const std::string big = StoredZipOfSize(2 * kCopyBlockSize);
  WriteFileBytes(archive, big);
  ASSERT_EQ(::chmod(archive.c_str(), 0640), 0);

  int copyProcessings = 0;
  window.onProcess = [&](RecordingWindow&) { copyProcessings += ServedByTheCopy(); };
  const std::int32_t result = AddZipComment(archive, "yorum", window);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFileBytes(archive), WithComment(big, "yorum"));
  // One copy only, beside the archive: two blocks read, two processings.
  EXPECT_EQ(copyProcessings, 2);
  EXPECT_EQ(StatOf(archive).st_mode & 07777, 0640u);
  EXPECT_TRUE(TempFilesIn(otherTemp).empty());
  EXPECT_TRUE(TempFilesIn(scratch.path()).empty());
  ::rmdir(otherTemp.c_str());
}

TEST_F(ReplaceTest, AFailedWriteEndsTheRunAndLeavesTheArchiveUntouched) {
  const std::string big = StoredZipOfSize(3 * kCopyBlockSize);
  // Written before the limit is set, since at three blocks the archive itself is larger than the
  // limit allows.
  WriteFileBytes(archive, big);
  ChosenFolder = scratch.path() + "/";
  window.commentBox = "yorum";
  ClickResult result;
  {
    // Half a block, so the copy cannot get its first whole block written. The inner scope lifts
    // the limit again before the checks.
    FileSizeLimit limit(kCopyBlockSize / 2);
    result = Button4Click(window);
  }
  EXPECT_EQ(result.outcome, ClickOutcome::RunFailed);
  EXPECT_EQ(result.message, "I/O error 112");
  EXPECT_EQ(window.report,
            std::vector<std::string>{report_text::InOutError(archive, "I/O error 112")});
  EXPECT_EQ(ReadFileBytes(archive), big);
  EXPECT_EQ(window.caption, "Başla");
  EXPECT_TRUE(window.controlsEnabled);
  EXPECT_EQ(RunCounters.CommentedCount, 0);
}

TEST_F(ReplaceTest, ArchivesOfFourGibibytesAndMoreReceiveTheComment) {
  struct statvfs disk {};
  ASSERT_EQ(::statvfs(scratch.path().c_str(), &disk), 0);
  // Counts the blocks open to ordinary users, in 64 bits so that the product cannot overflow a
  // narrower type.
  if (static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < (std::uint64_t{10} << 30)) {
    GTEST_SKIP() << "the copy of a 4 GiB archive needs 10 GiB of free disk";
  }
  // Sparse: only the end record is written; the copy reads the holes as zeros.
  const std::string record = StoredZip({});
  // 4294967301 bytes: cut to 32 bits this would be 5, so a size or offset kept in a narrower type
  // would show at once.
  const off_t size = (off_t{4} << 30) + 5;
  const std::string big = scratch / "buyuk.zip";
  {
    WriteFileBytes(big, "");
    // Leaves room for the 22 bytes of the record, which the append then puts at the very end: size
    // - 22 + 22 = size.
    ASSERT_EQ(::truncate(big.c_str(), size - static_cast<off_t>(record.size())), 0);
    FILE* file = std::fopen(big.c_str(), "ab");
    ASSERT_EQ(std::fwrite(record.data(), 1, record.size(), file), record.size());
    std::fclose(file);
  }

  ASSERT_EQ(AddZipComment(big, "yorum", window), 0);

  EXPECT_EQ(StatOf(big).st_size, size + 5);
  EXPECT_EQ(RunCounters.CommentedCount, 1);
  FILE* file = std::fopen(big.c_str(), "rb");
  // The record still starts 22 bytes before the old end; with the 5 bytes of "yorum" behind it,
  // the tail is 27 bytes long.
  ASSERT_EQ(::fseeko(file, size - 22, SEEK_SET), 0);
  std::string tail(27, '\0');
  EXPECT_EQ(std::fread(tail.data(), 1, tail.size(), file), tail.size());
  std::fclose(file);
  EXPECT_EQ(tail, WithComment(record, "yorum"));
}

// Nobody opens the fifo for writing, so an ordinary blocking open for reading would never return
// and the test would hang.
TEST_F(ReplaceTest, AFifoNamedLikeAnArchiveIsRefusedWithoutWaiting) {
  const std::string fifo = scratch / "boru.zip";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(AddZipComment(fifo, "yorum", window), 1920);
}

TEST_F(ReplaceTest, ARenameRefusedAcrossMountPointsFallsBackToTheCopyBeside) {
  MakeFolders(scratch / "gercek");
  MakeFolders(scratch / "baglama");
  const std::string mountPoint = scratch / "baglama";
  // A bind mount shows the same file system, so device numbers agree, yet Linux refuses a rename
  // from one mount point to another with EXDEV. Even root may be denied the mount, for example in
  // a container, and the test is then skipped.
  if (!RunningAsRoot() || RunCommand("mount --bind " + ShellQuote(scratch / "gercek") + " " +
                                     ShellQuote(mountPoint) + " 2>/dev/null")
                                  .exitStatus != 0) {
    GTEST_SKIP() << "bind mounts need root";
  }
  const std::string mounted = mountPoint + "/arsiv.zip";
  // Written after the mount, so that the archive is reached through it. The temporary folder,
  // scratch/tmp, lies outside the mount point.
  WriteFileBytes(mounted, fresh);

  const std::int32_t result = AddZipComment(mounted, "yorum", window);

  // The checks from here on are EXPECT, not ASSERT, so a failure still reaches the umount below.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFileBytes(mounted), WithComment(fresh, "yorum"));
  EXPECT_TRUE(TempFilesIn(mountPoint).empty());
  RunCommand("umount " + ShellQuote(mountPoint));
}

TEST_F(ReplaceTest, AnArchiveReplacedOrRemovedDuringItsCopyIsNotBroughtBack) {
  // Two blocks, so the change made at the first processing falls in the middle of the copy.
  const std::string big = StoredZipOfSize(2 * kCopyBlockSize);
  const std::string newVersion = StoredZip({{"yeni.txt", "yeni"}});
  const struct {
    const char* name;
    std::function<void()> change;
    std::int32_t result;
  } kCases[] = {
      {"new version saved by rename",
       [&] {
         // Saved under another name and renamed, so the archive's name leads to a different file
         // while the copy still reads the old one.
         WriteFileBytes(archive + ".yeni", newVersion);
         ::rename((archive + ".yeni").c_str(), archive.c_str());
       },
       32},
      {"removed", [&] { ::unlink(archive.c_str()); }, 2},
  };
  for (const auto& c : kCases) {
    WriteFileBytes(archive, big);
    // The window is shared by both cases; without the reset the second case would start past 1 and
    // its change would never happen.
    window.processings = 0;
    window.onProcess = [&](RecordingWindow& w) {
      if (w.processings == 1) c.change();
    };
    EXPECT_EQ(AddZipComment(archive, "yorum", window), c.result) << c.name;
    if (c.result == 2) {
      EXPECT_FALSE(PathExists(archive)) << c.name;
    } else {
      EXPECT_EQ(ReadFileBytes(archive), newVersion) << c.name;
    }
  }
}

// Reads this process's address space size, in bytes.
rlim_t AddressSpaceInUse() {
  std::istringstream status(ReadFileBytes("/proc/self/status"));
  std::string line;
  while (std::getline(status, line)) {
    // The number follows the 7 characters of "VmSize:" and is in kB; stoull skips the blanks
    // before it and stops at the unit. A line with 5120 kB gives 5120 * 1024 = 5242880.
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

TEST_F(ReplaceTest, MemoryThatRunsOutEndsTheRunAsAnIoErrorAndLeavesNothing) {
  const std::string big = StoredZipOfSize(3 * kCopyBlockSize);
  WriteFileBytes(archive, big);
  const std::string comment(65000, 'y');  // its block buffer is larger than what is left
  // The limit is set in a child process, so the test itself keeps its memory and can check the
  // files afterwards.
  const pid_t child = ::fork();
  if (child == 0) {
    rlimit limit{};
    // Limits count from what the process already uses, since the child starts with all of its
    // parent's address space; only 64 KiB of growth is left.
    limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + 64 * 1024;
    ::setrlimit(RLIMIT_AS, &limit);
    // Stays -1 when no EInOutError arrives, so a run that succeeds also counts as a failure of the
    // test.
    int code = -1;
    try {
      AddZipComment(archive, comment, window);
    } catch (const EInOutError& error) {
      code = error.Code();
    }
    ::_exit(code == 8 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit status to read, so this is settled before WEXITSTATUS
  // is asked.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no EInOutError with number 8";
  EXPECT_EQ(ReadFileBytes(archive), big);
  EXPECT_TRUE(TempFilesIn(scratch.path()).empty());
}
