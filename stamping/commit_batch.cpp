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
  std::vector<std::vector<std::size_t>> folders;  // the copies in place, by folder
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

namespace {

void WaitUntilEnded(std::mutex& mutex, std::condition_variable& ended, const std::size_t& left) {
  std::unique_lock<std::mutex> lock(mutex);
  ended.wait(lock, [&] { return left == 0; });
}

}  // namespace

// Each of up to kSyncThreads calls takes the next index until none is left.
void CommitBatch::Start(WorkerPool& pool, Pending& pending, std::size_t count,
                        std::function<void(std::size_t)> work) {
  const std::size_t calls = std::min<std::size_t>(count, kSyncThreads);
  pending.left = calls;
  pending.next = 0;
  pending.count = count;
  auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(work));
  for (std::size_t c = 0; c < calls; ++c) {
    pool.Run([&pending, shared] {
      std::exception_ptr failure;
      try {
        for (std::size_t i = pending.next++; i < pending.count; i = pending.next++) (*shared)(i);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(pending.mutex);
      if (failure) pending.failure = failure;
      if (--pending.left == 0) pending.ended.notify_all();
    });
  }
}

WorkerPool& CommitBatch::Pool() {
  if (!pool_) pool_ = std::make_unique<WorkerPool>(kSyncThreads);
  return *pool_;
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

bool CommitBatch::Ended(Pending& pending) {
  std::lock_guard<std::mutex> lock(pending.mutex);
  return pending.left == 0;
}

void CommitBatch::Together(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  Pending pending;
  Start(Pool(), pending, count, work);
  ServeUntilEnded(pending);
}

// On the committing thread, with threads of its own: the calls never wait
// behind the next batch's fills, and nothing of the window is touched.
void CommitBatch::Unserved(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  if (count == 1) {  // such as the names taken in order: on the committing thread itself
    work(0);
    return;
  }
  Pending pending;
  Start(*commitPool_, pending, count, work);
  WaitUntilEnded(pending.mutex, pending.ended, pending.left);
  if (pending.failure) std::rethrow_exception(pending.failure);
}

namespace {

using Committing = CommitBatch::Committing;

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

bool AnyFillFailed(const CommitBatch::Entries& entries) {
  for (const CommitBatch::Entry& entry : entries) {
    if (entry.copy && entry.copy->FillFailure()) return true;
  }
  return false;
}

void EndCall(CommitBatch::Pending& pending, std::exception_ptr failure) {
  std::lock_guard<std::mutex> lock(pending.mutex);
  pending.failure = failure;
  pending.left = 0;
  pending.ended.notify_all();
}

std::vector<WaitingCopy*> FilledCopies(const CommitBatch::Entries& entries) {
  std::vector<WaitingCopy*> filled;
  for (const CommitBatch::Entry& entry : entries) {
    if (entry.copy && !entry.copy->FillFailure()) filled.push_back(entry.copy.get());
  }
  return filled;
}

// The run ends at the failed copy's turn, as if the walk had stopped there:
// the copies and lines after it go, unreported, and their copies roll back.
void DropAfterFailedFill(CommitBatch::Entries& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].copy || !entries[i].copy->FillFailure()) continue;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end());
    return;
  }
}

}  // namespace

CommitBatch::CommitBatch(RunWindow& window, CommitBatchLimits limits)
    : window_(window), limits_(limits) {}

// A batch being committed ends first; the old archives of what it put in
// place go, and those still going are waited for; copies that wait are
// rolled back.
CommitBatch::~CommitBatch() {
  AbandonInFlight();
  if (fills_) WaitUntilEnded(fills_->mutex, fills_->ended, fills_->left);
  if (!removals_) return;
  WaitUntilEnded(removals_->pending.mutex, removals_->pending.ended, removals_->pending.left);
}

void CommitBatch::Wait(std::unique_ptr<WaitingCopy> copy) {
  ++waitingCopies_;
  waitingBytes_ += copy->Bytes();
  Entry entry;
  entry.copy = std::move(copy);
  entries_.push_back(std::move(entry));
  if (waitingCopies_ >= limits_.copies || waitingBytes_ >= limits_.bytes) HandOver();
}

void CommitBatch::WaitFilled(std::unique_ptr<WaitingCopy> copy) {
  if (!fills_) fills_ = std::make_unique<Pending>();
  WaitingCopy* filling = copy.get();
  {
    std::lock_guard<std::mutex> lock(fills_->mutex);
    ++fills_->left;
  }
  Pending& fills = *fills_;
  Pool().Run([filling, &fills] {
    filling->Fill();
    std::lock_guard<std::mutex> lock(fills.mutex);
    if (--fills.left == 0) fills.ended.notify_all();
  });
  Wait(std::move(copy));
}

void CommitBatch::AppendReportLine(const std::string& line) {
  if (entries_.empty() && committing_.empty()) {
    window_.AppendReportLine(line);
    return;
  }
  Entry entry;
  entry.line = line;
  entries_.push_back(std::move(entry));
}

// A batch committed meanwhile is given out as soon as the walk comes by,
// except from inside a wait that serves the window beside a job.
void CommitBatch::ProcessPendingMessages() {
  window_.ProcessPendingMessages();
  if (WindowServedBesideJob()) return;
  while (!committing_.empty() && Ended(committing_.front()->commit)) FinishOldest();
}

void CommitBatch::Flush() {
  while (!committing_.empty()) FinishOldest();
  if (waitingCopies_ > 0) CommitWaiting();
  GiveOut(entries_);
  FinishRemovals();
}

// The full batch is committed on the run's committing threads while the
// walk goes on with the next; with kMostInFlight already committing, the
// oldest is given out first.
void CommitBatch::HandOver() {
  while (committing_.size() >= kMostInFlight) FinishOldest();
  auto flight = std::make_unique<InFlight>();
  flight->entries = std::move(entries_);
  entries_.clear();
  flight->fills = std::move(fills_);
  waitingCopies_ = 0;
  waitingBytes_ = 0;
  if (!placer_) placer_ = std::make_unique<WorkerPool>(1);
  if (!syncer_) syncer_ = std::make_unique<WorkerPool>(1);
  if (!commitPool_) commitPool_ = std::make_unique<WorkerPool>(kSyncThreads);
  InFlight& started = *flight;
  started.commit.left = 1;
  committing_.push_back(std::move(flight));
  placer_->Run([this, &started] {
    try {
      PlaceInFlight(started);
    } catch (...) {
      EndCall(started.commit, std::current_exception());
    }
  });
}

// On the placing thread, batch after batch: the copies take their places,
// and the batch goes on to the syncing thread, which syncs its folders while
// this thread places the next batch.
void CommitBatch::PlaceInFlight(InFlight& flight) {
  if (flight.fills) WaitUntilEnded(flight.fills->mutex, flight.fills->ended, flight.fills->left);
  if (leftToTheWalk_ || AnyFillFailed(flight.entries)) {
    leftToTheWalk_ = true;
    EndCall(flight.commit, nullptr);
    return;
  }
  const Steps unserved = [this](std::size_t n, const Work& work) { Unserved(n, work); };
  flight.placed = PlaceEntries(flight.entries, unserved);
  syncer_->Run([this, &flight, unserved] {
    try {
      SyncFoldersOf(flight.placed, flight.entries, unserved);
      flight.committed = true;
      EndCall(flight.commit, nullptr);
    } catch (...) {
      EndCall(flight.commit, std::current_exception());
    }
  });
}

// The oldest batch in flight is given out; one left to the walk's thread
// is committed here, with every batch after it, one after another.
void CommitBatch::FinishOldest() {
  try {
    ServeUntilEnded(committing_.front()->commit);
    if (!committing_.front()->committed) return FinishInOrderHere();
    std::unique_ptr<InFlight> done = std::move(committing_.front());
    committing_.pop_front();
    GiveOut(done->entries);
    if (committing_.empty() && waitingCopies_ == 0) GiveOut(entries_);  // lines behind it
  } catch (...) {
    DropWaiting();
    throw;
  }
}

void CommitBatch::FinishInOrderHere() {
  for (const auto& flight : committing_) ServeUntilEnded(flight->commit);
  if (fills_) ServeUntilEnded(*fills_);
  const Steps served = [this](std::size_t n, const Work& work) { Together(n, work); };
  while (!committing_.empty()) {
    std::unique_ptr<InFlight> done = std::move(committing_.front());
    committing_.pop_front();
    if (!done->committed) {
      std::vector<Entries*> batches{&done->entries};
      for (const auto& flight : committing_) batches.push_back(&flight->entries);
      batches.push_back(&entries_);
      FillAgainAfterNoRoom(batches);
      Committing placed = PlaceEntries(done->entries, served);
      SyncFoldersOf(placed, done->entries, served);
    }
    GiveOut(done->entries);
  }
  leftToTheWalk_ = false;  // no thread commits now
  if (waitingCopies_ == 0) GiveOut(entries_);
}

// The batches in flight end; what they put in place stays, unreported, and
// its old archives go.
void CommitBatch::AbandonInFlight() {
  for (const auto& flight : committing_) {
    WaitUntilEnded(flight->commit.mutex, flight->commit.ended, flight->commit.left);
  }
  for (const auto& flight : committing_) {
    for (Entry& entry : flight->entries) {
      if (flight->committed && entry.copy && entry.code == platform::kErrorSuccess) {
        entry.copy->RemoveOld();
      }
    }
  }
  committing_.clear();
  leftToTheWalk_ = false;
}

// After a failure given out, nothing that came after it is: the copies wait
// for their fills and roll back.
void CommitBatch::DropWaiting() {
  AbandonInFlight();
  if (fills_) WaitUntilEnded(fills_->mutex, fills_->ended, fills_->left);
  entries_.clear();
  waitingCopies_ = 0;
  waitingBytes_ = 0;
}

// Lines that come while the copies are committed (a click on "Dur") wait
// behind them, as they would behind an archive being finished.
void CommitBatch::CommitWaiting() {
  if (fills_) ServeUntilEnded(*fills_);
  FillAgainAfterNoRoom({&entries_});
  const Steps served = [this](std::size_t n, const Work& work) { Together(n, work); };
  Committing placed = PlaceEntries(entries_, served);
  SyncFoldersOf(placed, entries_, served);
}

// Once every fill has ended: the copies let go of their archives; the copies
// and lines after a failed fill are dropped; the rest are made durable and
// take their places in the walk's order.
CommitBatch::Committing CommitBatch::PlaceEntries(Entries& entries, const Steps& together) {
  const std::vector<WaitingCopy*> filled = FilledCopies(entries);
  together(filled.size(), [&filled](std::size_t i) { filled[i]->EndFill(); });
  DropAfterFailedFill(entries);
  Committing batch;
  batch.copies = FilledCopies(entries);
  batch.codes.assign(batch.copies.size(), platform::kErrorSuccess);
  together(batch.copies.size(), [&batch](std::size_t i) {
    batch.codes[i] = batch.copies[i]->MakeDurable();
    if (batch.codes[i] == platform::kErrorSuccess && batch.copies[i]->TakesPlace()) {
      batch.codes[i] = batch.copies[i]->PrepareToTakePlace();
    }
  });
  together(1, [&batch](std::size_t) { TakePlacesInOrder(batch); });
  return batch;
}

// Each folder that received a copy is synced once, and every copy's result
// goes to its entry.
void CommitBatch::SyncFoldersOf(Committing& batch, Entries& entries, const Steps& together) {
  together(batch.folders.size(), [&batch](std::size_t g) { SyncFolderOf(batch, batch.folders[g]); });
  std::size_t next = 0;
  for (Entry& entry : entries) {
    if (entry.copy && !entry.copy->FillFailure()) entry.code = batch.codes[next++];
  }
}

// Copies are filled side by side, so one may find no room that a copy after
// it in the walk's order took. That copy and every one after it then give
// their room back and are filled again, one after another in the walk's
// order: the run ends where a run that made one copy at a time would end.
void CommitBatch::FillAgainAfterNoRoom(const std::vector<Entries*>& batches) {
  std::vector<WaitingCopy*> again;
  for (Entries* entries : batches) {
    for (const Entry& entry : *entries) {
      if (!entry.copy || (again.empty() && !entry.copy->FillFailure())) continue;
      if (again.empty() && !FoundNoRoom(*entry.copy)) return;
      again.push_back(entry.copy.get());
    }
  }
  if (again.size() < 2) return;
  Together(again.size(), [&again](std::size_t i) { again[i]->StartAgain(); });
  for (WaitingCopy* copy : again) {
    if (!copy->FillFailure()) Together(1, [copy](std::size_t) { copy->Fill(); });
    if (copy->FillFailure()) return;
  }
}

// The archives count first; then their old archives go, all together, off
// the way to the next archive: the batch after this one waits for them only
// once its own archives counted.
void CommitBatch::GiveOut(Entries& entries) {
  std::vector<std::unique_ptr<WaitingCopy>> counted;
  std::exception_ptr failure;
  while (!entries.empty()) {
    Entry entry = std::move(entries.front());
    entries.pop_front();
    if (!entry.copy) {
      window_.AppendReportLine(entry.line);
      continue;
    }
    if (entry.copy->FillFailure()) {
      failure = entry.copy->FillFailure();
      entries.clear();
      break;
    }
    if (entry.code != platform::kErrorSuccess) {
      CountOutcome(ArchiveOutcome::ErrorNumber, entry.copy->ArchivePath(), window_, entry.code);
    } else {
      entry.copy->CountIn(window_);
      counted.push_back(std::move(entry.copy));
    }
  }
  if (&entries == &entries_) {
    waitingCopies_ = 0;
    waitingBytes_ = 0;
  }
  if (!counted.empty()) {
    FinishRemovals();
    removals_ = std::make_unique<Removals>();
    removals_->copies = std::move(counted);
    auto& copies = removals_->copies;
    Start(Pool(), removals_->pending, copies.size(),
          [&copies](std::size_t i) { copies[i]->RemoveOld(); });
  }
  if (failure) std::rethrow_exception(failure);
}

void CommitBatch::FinishRemovals() {
  if (!removals_) return;
  std::unique_ptr<Removals> removals = std::move(removals_);
  ServeUntilEnded(removals->pending);
  for (const auto& copy : removals->copies) copy->NoteRemoval(window_);
}
