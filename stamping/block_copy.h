// The one block copy of the program: from one open file to another, block by
// block, with the window served after every read. Where the file system
// shares blocks between files, the unchanged front goes in by steps that
// grow while each returns fast, with the window served after each.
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
  // The bytes that the copy shares with `from` instead of holding them
  // written: they make no write for the sync to wait for.
  std::uint64_t sharedBytes = 0;
  // The window is served on this thread between the copy's steps. A copy
  // made beside the window's thread shares its blocks in one step.
  bool windowBetweenSteps = true;
};

// Copies `from` into `to`. Returns 0, or the error number of the failed
// read or write (112 for a write that took fewer bytes than it was given).
platform::ErrorCode CopyBlocks(const platform::File& from, const platform::File& to,
                               BlockCopy& copy, RunWindow& window);

// The whole blocks in front of the block that `size` ends in and of the
// bytes the ending drops: those stay as they are and may be shared. The last
// block is always read, so that the ending is placed as without sharing.
std::uint64_t ShareableLength(const BlockCopy& copy);
