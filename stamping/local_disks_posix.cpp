/*
 * Compares the type number from statfs with a short list; every type outside it counts as not
 * local.
 */
#include "local_disks_posix.h"

#include <linux/magic.h>

namespace platform::posix {

bool OnLocalDisk(const struct statfs& info) {
  switch (static_cast<unsigned long>(info.f_type)) {
    // ext2 and ext3 carry this same number.
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace platform::posix
