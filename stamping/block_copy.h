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
  // Reads on past `size` to the end of `from`, as the copy of an archive
  // does; otherwise the copy stops after `size` bytes.
  bool toEndOfFile = false;
  // A new ending: once `size` bytes were read, the first `keptLength` of
  // them are written and `ending` behind them. nullptr copies the bytes
  // unchanged.
  const std::string* ending = nullptr;
  std::uint64_t keptLength = 0;
  bool placed = false;  // the ending was written
};

// Copies `from` into `to`. Returns 0, or the error number of the failed
// read or write (112 for a write that took fewer bytes than it was given).
platform::ErrorCode CopyBlocks(const platform::File& from, const platform::File& to,
                               BlockCopy& copy, RunWindow& window);
