// ArchiveReadAhead: asks the system to read archives ahead of the walk, on a
// thread of its own, so that the walk's first read of an archive seldom
// waits for the disk. It only reads: an entry that is not a regular file, or
// that cannot be looked at, is left alone, and nothing is ever reported.
#pragma once

#include <memory>
#include <string>

#include "folder_listing.h"

namespace platform {

class ArchiveReadAhead {
 public:
  ArchiveReadAhead();
  // Waits for the reads it was asked for.
  ~ArchiveReadAhead();
  ArchiveReadAhead(const ArchiveReadAhead&) = delete;
  ArchiveReadAhead& operator=(const ArchiveReadAhead&) = delete;

  // The archive at `path`, listed by the open folder `folder`, is read
  // ahead, where its file system is a local disk's.
  void Ask(const Folder& folder, const std::string& path);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
