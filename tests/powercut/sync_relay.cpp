// Preloaded into the program under test: tells the power-cut file system of
// every syncfs and sync, which the kernel keeps from a file system in user
// space. The real call is made first, so a cut at the relayed operation
// finds the sync not yet done.
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

#include "next_symbol.h"

namespace {

constexpr long kFuseMagic = 0x65735546;
const char* const kSyncRelayAttribute = "user.powercut.syncfs";

bool OnFuse(int fd) {
  struct statfs info;
  return ::fstatfs(fd, &info) == 0 && info.f_type == kFuseMagic;
}

void Relay(int fd) {
  if (OnFuse(fd)) ::fsetxattr(fd, kSyncRelayAttribute, "", 0, 0);
}

}  // namespace

extern "C" int syncfs(int fd) {
  static const auto real = NextSymbol<int (*)(int)>("syncfs");
  const int result = real(fd);
  if (result == 0) Relay(fd);
  return result;
}

// sync reaches every file system: the relay goes to the mount that the test
// names in POWERCUT_MOUNT.
extern "C" void sync() {
  static const auto real = NextSymbol<void (*)()>("sync");
  real();
  const char* mount = std::getenv("POWERCUT_MOUNT");
  if (mount == nullptr) return;
  const int fd = ::open(mount, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Relay(fd);
  ::close(fd);
}
