// The live inodes of the backing folder, each held open from the moment it
// is first seen, so that its number is never reused while the file system
// is mounted and its data can be copied even after its last name is gone.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "durable_state.h"

namespace powercut {

class LiveInodes {
 public:
  // `store`: the folder that receives the copies of durable data.
  explicit LiveInodes(std::string store) : store_(std::move(store)) {}
  ~LiveInodes();

  // The inode at `path` (absolute, in the backing folder), held from now on;
  // 0 when nothing is there.
  ino_t Hold(const std::string& path);

  // The inode's kind, mode, owner and link target, without data.
  InodeRecord Describe(ino_t inode) const;
  // The same with a copy of the file's data as it is now.
  InodeRecord DescribeWithData(ino_t inode);
  // A new copy of the file's data in the store; its name.
  std::string CopyData(ino_t inode);
  // The entries of a folder, each held.
  FolderEntries Entries(ino_t folder);

  std::vector<ino_t> All() const;

 private:
  ino_t HoldAt(int folderFd, const std::string& name);

  std::string store_;
  std::map<ino_t, int> held_;  // inode -> O_PATH descriptor
  unsigned long copies_ = 0;
};

}  // namespace powercut
