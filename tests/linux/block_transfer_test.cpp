// The block copy moves unchanged blocks inside the system: on file systems
// that share blocks the stamped archive shares them with the original, and
// where the system refuses, every block is read and written instead.
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "block_copy.h"
#include "command.h"
#include "file_system.h"
#include "program_values.h"
#include "recording_window.h"
#include "scratch_folder.h"
#include "zip_comment_writer.h"
#include "zip_fixture.h"

namespace {

const std::string kComment = "Yedek arşivi";

// A file system of `type` in an image file, mounted for the scope.
class LoopMount {
 public:
  LoopMount(const std::string& type, const std::string& image, const std::string& mountPoint)
      : mountPoint_(mountPoint) {
    MakeFolders(mountPoint);
    const std::string make = "truncate -s 400M " + ShellQuote(image) + " && mkfs." + type + " -q " +
                             ShellQuote(image) + " >/dev/null 2>&1 && mount -o loop " +
                             ShellQuote(image) + " " + ShellQuote(mountPoint);
    mounted_ = RunCommand(make).exitStatus == 0;
  }
  ~LoopMount() {
    if (mounted_) RunCommand("umount " + ShellQuote(mountPoint_));
  }
  bool mounted() const { return mounted_; }

 private:
  std::string mountPoint_;
  bool mounted_ = false;
};

// The bytes of a file whose extents the file system shares with another file.
std::uint64_t SharedBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  constexpr unsigned kExtents = 512;
  std::vector<char> room(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(room.data());
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = kExtents;
  std::uint64_t shared = 0;
  if (::ioctl(fd, FS_IOC_FIEMAP, map) == 0) {
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      if (map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED)
        shared += map->fm_extents[i].fe_length;
    }
  }
  ::close(fd);
  return shared;
}

class SharedBlocksTest : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(SharedBlocksTest, TheStampedArchiveSharesTheOriginalsBlocks) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to mount a file system image";
  ScratchFolder scratch;
  LoopMount mount(GetParam(), scratch / "image", scratch / "mnt");
  if (!mount.mounted()) GTEST_SKIP() << "cannot make or mount " << GetParam();
  const std::string archive = scratch / "mnt/arsiv.zip";
  const std::string original = StoredZipOfSize(16 * 1024 * 1024 + 77);
  WriteFileBytes(archive, original);
  // A second file that shares the original's blocks keeps them alive after
  // the archive was replaced, so that the copy can be seen to share them.
  ASSERT_EQ(RunCommand("cp --reflink=always " + ShellQuote(archive) + " " +
                       ShellQuote(scratch / "mnt/backup.zip"))
                .exitStatus,
            0);
  MakeFolders(scratch / "mnt/tmp");
  UseTempFolder(scratch / "mnt/tmp/");
  RunCounters = TRunCounters{};
  RecordingWindow window;

  ASSERT_EQ(AddZipComment(archive, kComment, window), 0);
  EXPECT_EQ(RunCounters.CommentedCount, 1);
  EXPECT_EQ(ReadFileBytes(archive), WithComment(original, kComment));
  EXPECT_EQ(RunCommand("unzip -tqq " + ShellQuote(archive)).exitStatus, 0);
  // All but the last block, which carries the comment, are shared.
  EXPECT_GE(SharedBytes(archive), original.size() - 2 * kCopyBlockSize);
}

// The block copy says how much it shared, that many bytes are shared, and
// it took far fewer steps, each one serving the window, than blocks.
TEST_P(SharedBlocksTest, TheCopySaysWhatItSharedAndServesTheWindowPerStep) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to mount a file system image";
  ScratchFolder scratch;
  LoopMount mount(GetParam(), scratch / "image", scratch / "mnt");
  if (!mount.mounted()) GTEST_SKIP() << "cannot make or mount " << GetParam();
  const std::string fromPath = scratch / "mnt/arsiv.zip";
  const std::string toPath = scratch / "mnt/copy";
  const std::string original = StoredZipOfSize(64 * std::uint64_t{kCopyBlockSize} + 1000);
  WriteFileBytes(fromPath, original);
  ::sync();
  platform::File from(::open(fromPath.c_str(), O_RDONLY | O_CLOEXEC));
  platform::File to(::open(toPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  const std::string tail = std::string{static_cast<char>(kComment.size()), '\0'} + kComment;
  BlockCopy copy;
  copy.size = original.size();
  copy.toEndOfFile = true;
  copy.ending = &tail;
  copy.keptLength = copy.size - 2;
  RecordingWindow window;

  ASSERT_EQ(CopyBlocks(from, to, copy, window), platform::kErrorSuccess);
  EXPECT_TRUE(copy.placed);
  EXPECT_EQ(ReadFileBytes(toPath), WithComment(original, kComment));
  // Whole blocks in front of the one that the comment goes into.
  EXPECT_EQ(copy.sharedBytes, 64 * std::uint64_t{kCopyBlockSize});
  EXPECT_GE(SharedBytes(toPath), copy.sharedBytes);
  EXPECT_GE(window.processings, 2);
  EXPECT_LE(window.processings, 16);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SharedBlocksTest, ::testing::Values("btrfs", "xfs"));

// The same bytes come out whether the system copies the blocks (within one
// file system) or refuses (from tmpfs to the disk) and they are read and
// written; the window is served after every block either way.
TEST(BlockTransfer, EveryPathGivesTheSameBytesAndServesTheWindowPerBlock) {
  ScratchFolder scratch;
  const std::string shm = "/dev/shm";
  struct stat info;
  const bool haveShm = ::stat(shm.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  const std::uint32_t block = kCopyBlockSize;
  const struct {
    const char* name;
    std::string content;
    bool commented;
    std::uint64_t blocks;  // processings of the window
  } kCases[] = {
      {"empty", "", false, 1},
      {"one byte", "x", false, 2},
      {"one block, commentable", StoredZipOfSize(block), true, 1},
      {"a block and a byte, commentable", StoredZipOfSize(block + 1), true, 2},
      {"three blocks and some, commentable", StoredZipOfSize(3 * block + 5), true, 4},
      {"three blocks, not commentable", std::string(3 * block, 'x'), false, 4},
      {"past the first write-back, commentable", StoredZipOfSize(9 * 1024 * 1024 + 3), true, 73},
  };
  for (const bool acrossFileSystems : {false, true}) {
    if (acrossFileSystems && !haveShm) continue;
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (acrossFileSystems ? ", from tmpfs" : ", on one disk"));
      ScratchFolder source;
      const std::string fromPath = acrossFileSystems
                                       ? shm + "/zelvora-transfer-" + std::to_string(::getpid())
                                       : source / "a";
      WriteFileBytes(fromPath, c.content);
      platform::File from(::open(fromPath.c_str(), O_RDONLY | O_CLOEXEC));
      const std::string toPath = scratch / "copy";
      ::unlink(toPath.c_str());
      platform::File to(::open(toPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      BlockCopy copy;
      copy.size = c.content.size();
      copy.toEndOfFile = true;
      const std::string tail = std::string{static_cast<char>(kComment.size()), '\0'} + kComment;
      if (c.commented) {
        copy.ending = &tail;
        copy.keptLength = copy.size - 2;
      }
      RecordingWindow window;

      ASSERT_EQ(CopyBlocks(from, to, copy, window), platform::kErrorSuccess);
      EXPECT_EQ(copy.placed, c.commented);
      EXPECT_EQ(ReadFileBytes(toPath), c.commented ? WithComment(c.content, kComment) : c.content);
      // Shared blocks go in by steps of several blocks, each followed by a
      // processing; nothing is shared across file systems.
      if (copy.sharedBytes == 0) {
        EXPECT_EQ(static_cast<std::uint64_t>(window.processings), c.blocks);
      } else {
        EXPECT_FALSE(acrossFileSystems);
        EXPECT_LT(static_cast<std::uint64_t>(window.processings), c.blocks);
      }
      if (acrossFileSystems) ::unlink(fromPath.c_str());
    }
  }
}
