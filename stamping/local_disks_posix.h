// The file systems that live on the machine's own disks, known by their
// type: there every step of the commit has worked for years, and a read
// ahead costs no round trip to a server.
#pragma once

#include <sys/vfs.h>

namespace platform::posix {

// ext2, ext3 and ext4 (driven by ext4), XFS, btrfs and f2fs.
bool OnLocalDisk(const struct statfs& info);

}  // namespace platform::posix
