#include "commit_batch.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "archive_outcomes.h"
#include "sync_serving_window.h"

CommitBatch* RunCommitBatch = nullptr;

namespace {

// Syncs of different files proceed together: the file system joins them
// into few journal commits and the disk sees one deep queue.
constexpr unsigned kSyncThreads = 32;

// Calls `work` for 0 .. count-1, on up to kSyncThreads threads; on this
// thread alone when no further thread can be had.
void ForEachTogether(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> threads;
  const std::size_t wanted = std::min<std::size_t>(kSyncThreads, count) - (count > 0 ? 1 : 0);
  try {
    while (threads.size() < wanted) threads.emplace_back(worker);
  } catch (const std::system_error&) {
  }
  worker();
  for (std::thread& thread : threads) thread.join();
}

struct Committing {
  std::vector<WaitingCopy*> copies;  // in the walk's order
  std::vector<platform::ErrorCode> codes;
};

// The syncs of all copies, the names in order, one sync per folder, then
// each place kept, or given back where the folder's sync failed.
platform::ErrorCode CommitTogether(Committing& batch) {
  const std::size_t count = batch.copies.size();
  ForEachTogether(count, [&](std::size_t i) { batch.codes[i] = batch.copies[i]->MakeDurable(); });
  std::map<std::string, std::vector<std::size_t>> folders;
  for (std::size_t i = 0; i < count; ++i) {
    if (batch.codes[i] == platform::kErrorSuccess) {
      batch.codes[i] = batch.copies[i]->TakeArchivesPlace();
    }
    if (batch.codes[i] == platform::kErrorSuccess) {
      folders[batch.copies[i]->FolderKey()].push_back(i);
    }
  }
  std::vector<const std::vector<std::size_t>*> groups;
  for (const auto& folder : folders) groups.push_back(&folder.second);
  std::vector<platform::ErrorCode> folderCodes(groups.size());
  ForEachTogether(groups.size(), [&](std::size_t g) {
    folderCodes[g] = batch.copies[groups[g]->front()]->SyncFolder();
  });
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t i : *groups[g]) batch.codes[i] = batch.copies[i]->Complete(folderCodes[g]);
  }
  return platform::kErrorSuccess;
}

}  // namespace

CommitBatch::CommitBatch(RunWindow& window, CommitBatchLimits limits)
    : window_(window), limits_(limits) {}

CommitBatch::~CommitBatch() = default;

void CommitBatch::Wait(std::unique_ptr<WaitingCopy> copy) {
  ++waitingCopies_;
  waitingBytes_ += copy->Bytes();
  Entry entry;
  entry.copy = std::move(copy);
  entries_.push_back(std::move(entry));
  if (waitingCopies_ >= limits_.copies || waitingBytes_ >= limits_.bytes) Flush();
}

void CommitBatch::AppendReportLine(const std::string& line) {
  if (waitingCopies_ == 0) {
    window_.AppendReportLine(line);
    return;
  }
  Entry entry;
  entry.line = line;
  entries_.push_back(std::move(entry));
}

void CommitBatch::Flush() {
  if (waitingCopies_ > 0) CommitWaiting();
  GiveOut();
}

// Lines that come while the copies are committed (a click on "Dur") wait
// behind them, as they would behind an archive being finished.
void CommitBatch::CommitWaiting() {
  Committing batch;
  for (const Entry& entry : entries_) {
    if (entry.copy) batch.copies.push_back(entry.copy.get());
  }
  batch.codes.assign(batch.copies.size(), platform::kErrorSuccess);
  RunWhileServingWindow(window_, [&batch] { return CommitTogether(batch); });
  std::size_t next = 0;
  for (Entry& entry : entries_) {
    if (entry.copy) entry.code = batch.codes[next++];
  }
}

void CommitBatch::GiveOut() {
  while (!entries_.empty()) {
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    if (!entry.copy) {
      window_.AppendReportLine(entry.line);
      continue;
    }
    if (entry.code != platform::kErrorSuccess) {
      CountOutcome(ArchiveOutcome::ErrorNumber, entry.copy->ArchivePath(), window_, entry.code);
    } else {
      entry.copy->CountIn(window_);
    }
  }
  waitingCopies_ = 0;
  waitingBytes_ = 0;
}
