// The parts of a CommitBatch that its files share: the calls on its pools
// that have not ended, the batches in flight and the steps of one commit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commit_batch.h"

// Syncs of different files proceed together: the file system joins them
// into few journal commits and the disk sees one deep queue.
constexpr unsigned kSyncThreads = 32;

// Calls on a pool that have not ended yet.
struct CommitBatch::Pending {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t left = 0;  // calls
  std::atomic<std::size_t> next{0};
  std::size_t count = 0;  // indexes
  std::exception_ptr failure;
};

// The old archives of the batch given out last, going while the walk makes
// the next batch's copies.
struct CommitBatch::Removals {
  std::vector<std::unique_ptr<WaitingCopy>> copies;
  Pending pending;
};

struct CommitBatch::Committing {
  std::vector<WaitingCopy*> copies;  // in the walk's order
  std::vector<platform::ErrorCode> codes;
  // The copies by folder; once they took their places, those in place.
  std::vector<std::vector<std::size_t>> folders;
};

// A full batch, committed while the walk makes the next batch's copies: the
// placing thread waits for its fills and puts its copies in place, the
// syncing thread syncs its folders, and the walk's thread gives it out. A
// batch with a failed fill, and every batch after it, is left to the walk's
// thread, which can fill again and knows where the run ends.
struct CommitBatch::InFlight {
  Entries entries;
  std::unique_ptr<Pending> fills;
  Committing placed;
  Pending commit;  // ends once committed, or left to the walk's thread
  bool committed = false;
};

// The indexes 0 .. count-1 gathered by the folder that `folderOf` gives
// for each, in their order. A folder takes one change of its names at a time
// on every file system, so the changes in one folder are made by one thread:
// others would only spin for its lock.
std::vector<std::vector<std::size_t>> ByFolder(
    std::size_t count, const std::function<std::string(std::size_t)>& folderOf);

// Waits, touching no window, until `pending` has no call left.
void WaitUntilEnded(CommitBatch::Pending& pending);
// Ends the one call of `pending`, with what it threw.
void EndCall(CommitBatch::Pending& pending, std::exception_ptr failure);
