#include "commit_batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include "archive_outcomes.h"
#include "io_error.h"
#include "sync_serving_window.h"
#include "worker_pool.h"

CommitBatch* RunCommitBatch = nullptr;

namespace {

// Syncs of different files proceed together: the file system joins them
// into few journal commits and the disk sees one deep queue.
constexpr unsigned kSyncThreads = 32;

}  // namespace

// Calls on the pool that have not ended yet.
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

// Each of up to kSyncThreads calls takes the next index until none is left.
void CommitBatch::Start(Pending& pending, std::size_t count,
                        std::function<void(std::size_t)> work) {
  if (!pool_) pool_ = std::make_unique<WorkerPool>(kSyncThreads);
  const std::size_t calls = std::min<std::size_t>(count, kSyncThreads);
  pending.left = calls;
  pending.next = 0;
  pending.count = count;
  auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(work));
  for (std::size_t c = 0; c < calls; ++c) {
    pool_->Run([&pending, shared] {
      std::exception_ptr failure;
      try {
        for (std::size_t i = pending.next++; i < pending.count; i = pending.next++) (*shared)(i);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(pending.mutex);
      if (failure) pending.failure = failure;
      if (--pending.left == 0) pending.ended.notify_one();
    });
  }
}

void CommitBatch::ServeUntilEnded(Pending& pending) {
  for (;;) {
    ServeWindowBesideWork(window_);
    std::unique_lock<std::mutex> lock(pending.mutex);
    if (pending.ended.wait_for(lock, kWindowServingInterval, [&] { return pending.left == 0; })) {
      break;
    }
  }
  if (pending.failure) std::rethrow_exception(pending.failure);
}

void CommitBatch::Together(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  Pending pending;
  Start(pending, count, work);
  ServeUntilEnded(pending);
}

namespace {

struct Committing {
  std::vector<WaitingCopy*> copies;  // in the walk's order
  std::vector<platform::ErrorCode> codes;
  std::vector<std::vector<std::size_t>> folders;  // the copies in place, by folder
};

// The names in the walk's order, each folder's copies gathered for its sync.
void TakePlacesInOrder(Committing& batch) {
  std::map<std::string, std::vector<std::size_t>> folders;
  for (std::size_t i = 0; i < batch.copies.size(); ++i) {
    if (!batch.copies[i]->TakesPlace()) continue;
    if (batch.codes[i] == platform::kErrorSuccess) {
      batch.codes[i] = batch.copies[i]->TakeArchivesPlace();
    }
    if (batch.codes[i] == platform::kErrorSuccess) {
      folders[batch.copies[i]->FolderKey()].push_back(i);
    }
  }
  for (auto& folder : folders) batch.folders.push_back(std::move(folder.second));
}

// One sync for a folder, then each of its places kept, or given back where
// the sync failed.
void SyncFolderOf(Committing& batch, const std::vector<std::size_t>& copies) {
  const platform::ErrorCode synced = batch.copies[copies.front()]->SyncFolder();
  for (std::size_t i : copies) batch.codes[i] = batch.copies[i]->Complete(synced);
}

bool FoundNoRoom(const WaitingCopy& copy) {
  try {
    std::rethrow_exception(copy.FillFailure());
  } catch (const EInOutError& failure) {
    return failure.Code() == platform::kErrorDiskFull;
  } catch (...) {
    return false;
  }
}

}  // namespace

CommitBatch::CommitBatch(RunWindow& window, CommitBatchLimits limits)
    : window_(window), limits_(limits) {}

// Old archives still going are waited for; copies that wait are rolled back.
CommitBatch::~CommitBatch() {
  if (!removals_) return;
  std::unique_lock<std::mutex> lock(removals_->pending.mutex);
  removals_->pending.ended.wait(lock, [this] { return removals_->pending.left == 0; });
}

void CommitBatch::Wait(std::unique_ptr<WaitingCopy> copy) {
  ++waitingCopies_;
  waitingBytes_ += copy->Bytes();
  Entry entry;
  entry.copy = std::move(copy);
  entries_.push_back(std::move(entry));
  // The old archives of this batch go while the walk goes on.
  if (waitingCopies_ >= limits_.copies || waitingBytes_ >= limits_.bytes) {
    CommitWaiting();
    GiveOut();
  }
}

void CommitBatch::WaitFilled(std::unique_ptr<WaitingCopy> copy) {
  if (!pool_) pool_ = std::make_unique<WorkerPool>(kSyncThreads);
  if (!fills_) fills_ = std::make_unique<Pending>();
  WaitingCopy* filling = copy.get();
  {
    std::lock_guard<std::mutex> lock(fills_->mutex);
    ++fills_->left;
  }
  Pending& fills = *fills_;
  pool_->Run([filling, &fills] {
    filling->Fill();
    std::lock_guard<std::mutex> lock(fills.mutex);
    if (--fills.left == 0) fills.ended.notify_one();
  });
  Wait(std::move(copy));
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
  FinishRemovals();
}

// Lines that come while the copies are committed (a click on "Dur") wait
// behind them, as they would behind an archive being finished.
void CommitBatch::CommitWaiting() {
  if (fills_) {
    ServeUntilEnded(*fills_);
    FillAgainAfterNoRoom();
    EndFills();
  }
  DropAfterFailedFill();
  Committing batch;
  for (const Entry& entry : entries_) {
    if (entry.copy && !entry.copy->FillFailure()) batch.copies.push_back(entry.copy.get());
  }
  batch.codes.assign(batch.copies.size(), platform::kErrorSuccess);
  Together(batch.copies.size(),
           [&batch](std::size_t i) { batch.codes[i] = batch.copies[i]->MakeDurable(); });
  Together(1, [&batch](std::size_t) { TakePlacesInOrder(batch); });
  Together(batch.folders.size(),
           [&batch](std::size_t g) { SyncFolderOf(batch, batch.folders[g]); });
  std::size_t next = 0;
  for (Entry& entry : entries_) {
    if (entry.copy && !entry.copy->FillFailure()) entry.code = batch.codes[next++];
  }
}

// Copies are filled side by side, so one may find no room that a copy after
// it in the walk's order took. That copy and every one after it then give
// their room back and are filled again, one after another in the walk's
// order: the run ends where a run that made one copy at a time would end.
void CommitBatch::FillAgainAfterNoRoom() {
  std::vector<WaitingCopy*> again;
  for (const Entry& entry : entries_) {
    if (!entry.copy || (again.empty() && !entry.copy->FillFailure())) continue;
    if (again.empty() && !FoundNoRoom(*entry.copy)) return;
    again.push_back(entry.copy.get());
  }
  if (again.size() < 2) return;
  Together(again.size(), [&again](std::size_t i) { again[i]->StartAgain(); });
  for (WaitingCopy* copy : again) {
    if (!copy->FillFailure()) Together(1, [copy](std::size_t) { copy->Fill(); });
    if (copy->FillFailure()) return;
  }
}

void CommitBatch::EndFills() {
  std::vector<WaitingCopy*> filled;
  for (const Entry& entry : entries_) {
    if (entry.copy && !entry.copy->FillFailure()) filled.push_back(entry.copy.get());
  }
  Together(filled.size(), [&filled](std::size_t i) { filled[i]->EndFill(); });
}

// The run ends at the failed copy's turn, as if the walk had stopped there:
// the copies and lines after it go, unreported, and their copies roll back.
void CommitBatch::DropAfterFailedFill() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].copy || !entries_[i].copy->FillFailure()) continue;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries_.end());
    return;
  }
}

// The archives count first; then their old archives go, all together, off
// the way to the next archive: the batch after this one waits for them only
// once its own copies are in place.
void CommitBatch::GiveOut() {
  FinishRemovals();
  std::vector<std::unique_ptr<WaitingCopy>> counted;
  std::exception_ptr failure;
  while (!entries_.empty()) {
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    if (!entry.copy) {
      window_.AppendReportLine(entry.line);
      continue;
    }
    if (entry.copy->FillFailure()) {
      failure = entry.copy->FillFailure();
      entries_.clear();
      break;
    }
    if (entry.code != platform::kErrorSuccess) {
      CountOutcome(ArchiveOutcome::ErrorNumber, entry.copy->ArchivePath(), window_, entry.code);
    } else {
      entry.copy->CountIn(window_);
      counted.push_back(std::move(entry.copy));
    }
  }
  waitingCopies_ = 0;
  waitingBytes_ = 0;
  if (!counted.empty()) {
    removals_ = std::make_unique<Removals>();
    removals_->copies = std::move(counted);
    auto& copies = removals_->copies;
    Start(removals_->pending, copies.size(), [&copies](std::size_t i) { copies[i]->RemoveOld(); });
  }
  if (failure) std::rethrow_exception(failure);
}

void CommitBatch::FinishRemovals() {
  if (!removals_) return;
  std::unique_ptr<Removals> removals = std::move(removals_);
  ServeUntilEnded(removals->pending);
  for (const auto& copy : removals->copies) copy->NoteRemoval(window_);
}
