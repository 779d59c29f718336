// A socket, a FIFO or a device named like an archive is not a file: it gets
// its own Report number, 1920, in a real run and in a dry run, and is never
// opened (a FIFO would block, a device could act).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "command.h"
#include "report_texts.h"
#include "scratch_folder.h"

namespace {

bool MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);  // the socket file stays
  return bound;
}

struct Kind {
  const char* name;
  std::function<bool(const std::string&)> make;
  bool needsRoot;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

const Kind kKinds[] = {
    {"socket", MakeSocket, false},
    {"fifo", [](const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }, false},
    // The device of /dev/null: reading it would give nothing, but an
    // archive's open must not reach a driver at all.
    {"character_device",
     [](const std::string& path) {
       return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
     },
     true},
};

class UnusualFileTest : public ::testing::TestWithParam<Kind> {};

}  // namespace

TEST_P(UnusualFileTest, HasItsOwnReportNumberInEveryRun) {
  if (GetParam().needsRoot && !RunningAsRoot()) GTEST_SKIP() << "mknod needs root";
  ScratchFolder scratch;
  // A short folder name: a socket's path has room for 107 bytes only.
  MakeFolders(scratch / "A");
  const std::string path = scratch / "A/x.zip";
  ASSERT_TRUE(GetParam().make(path)) << std::strerror(errno);
  for (const char* mode : {"", "--dry-run "}) {
    const CommandResult run = RunCommand("timeout 20 " + ShellQuote(ZELVORA_CLI) + " " + mode +
                                         "--comment yorum " + ShellQuote(scratch / "A/"));
    EXPECT_EQ(run.exitStatus, 1) << mode << run.output;
    EXPECT_NE(run.output.find(report_text::FailedWithCode(path, 1920) + "\n"), std::string::npos)
        << mode << run.output;
  }
  struct stat info;
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_FALSE(S_ISREG(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusualFileTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return std::string(info.param.name);
                         });
