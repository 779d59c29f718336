// The one block copy of the program: from one open file to another, block by
// block, with the window served after every read.
#pragma once

#include <cstdint>
#include <string>

#include "file_system.h"
#include "run_window.h"

constexpr std::uint32_t kCopyBlockSize = 131072;

struct BlockCopy {
  std::uint64_t size = 0;  // the size of `from` as it was asked
  // The comment to place behind the last block when the file ends in an end
  // record without one; nullptr copies the bytes unchanged, `size` of them.
  const std::string* comment = nullptr;
  bool placed = false;  // the comment was placed
};

// Copies `from` into `to`. Returns 0, or the error number of the failed
// read or write (112 for a write that took fewer bytes than it was given).
platform::ErrorCode CopyBlocks(const platform::File& from, const platform::File& to,
                               BlockCopy& copy, RunWindow& window);
