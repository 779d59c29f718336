// Moving an archive's bytes without passing them through the program, and
// starting their way to the disk early: what makes the copy fast, never what
// makes it right. Every call here may be refused; the block copy then reads
// and writes as it always can.
#pragma once

#include <cstdint>

#include "file_system.h"

namespace platform {

// Copies up to `wanted` bytes from the position of `from` to the position of
// `to` and moves both on, inside the system: a file system that can share
// blocks between files (XFS, btrfs) shares them instead of copying. Fewer
// bytes than `wanted` only at the end of `from`. 50 when the system refuses
// the call for these two files before it copied anything; any other number
// is a failed read or write.
ErrorCode CopyRange(const File& from, const File& to, std::uint32_t wanted, std::uint32_t& copied);

// Makes bytes [offset, offset + length) of `to` share the blocks of the same
// bytes of `from`, inside the system, without writing them (FICLONERANGE on
// XFS and btrfs). `offset` and `length` are whole blocks of the file system
// (128 KiB steps are). Leaves both files' positions where they were. 50 when
// the system does not share blocks between these files; the bytes must then
// be copied. Any other number is a failed read or write.
ErrorCode ShareRange(const File& from, const File& to, std::uint64_t offset, std::uint64_t length);

// Puts the positions of both files at `offset`.
ErrorCode MoveBothTo(const File& from, const File& to, std::uint64_t offset);

// Empties `to`, giving back the room it took, and puts both files' positions
// at their starts, so that the copy from `from` can begin again.
ErrorCode CopyAgainFromStart(const File& from, const File& to);

// Starts writing `length` bytes of `file` from `offset` (0: up to its end)
// to the disk and returns without waiting for them. Makes nothing durable: the sync before
// the commit still does that, but finds less left to write.
void StartWriteBack(const File& file, std::uint64_t offset, std::uint64_t length);

// How many complete copies may wait, open, for a commit together, leaving
// the walk and the rest of the program the files they need.
std::uint32_t CopiesThatMayWaitOpen();

}  // namespace platform
