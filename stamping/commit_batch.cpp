#include "commit_batch.h"

#include "archive_outcomes.h"
#include "commit_batch_parts.h"
#include "sync_serving_window.h"
#include "worker_pool.h"

CommitBatch* RunCommitBatch = nullptr;

namespace {

bool AnyFillFailed(const CommitBatch::Entries& entries) {
  for (const CommitBatch::Entry& entry : entries) {
    if (entry.copy && entry.copy->FillFailure()) return true;
  }
  return false;
}

}  // namespace

CommitBatch::CommitBatch(RunWindow& window, CommitBatchLimits limits)
    : window_(window), limits_(limits) {}

// A batch being committed ends first; the old archives of what it put in
// place go, and those still going are waited for; copies that wait are
// rolled back.
CommitBatch::~CommitBatch() {
  AbandonInFlight();
  if (fills_) WaitUntilEnded(*fills_);
  if (!removals_) return;
  WaitUntilEnded(removals_->pending);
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
  if (flight.fills) WaitUntilEnded(*flight.fills);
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
  while (!committing_.empty()) {
    std::unique_ptr<InFlight> done = std::move(committing_.front());
    committing_.pop_front();
    if (!done->committed) {
      std::vector<Entries*> batches{&done->entries};
      for (const auto& flight : committing_) batches.push_back(&flight->entries);
      batches.push_back(&entries_);
      CommitHere(batches);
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
    WaitUntilEnded(flight->commit);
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
  if (fills_) WaitUntilEnded(*fills_);
  entries_.clear();
  waitingCopies_ = 0;
  waitingBytes_ = 0;
}

// Lines that come while the copies are committed (a click on "Dur") wait
// behind them, as they would behind an archive being finished.
void CommitBatch::CommitWaiting() {
  if (fills_) ServeUntilEnded(*fills_);
  CommitHere({&entries_});
}

// On the walk's thread, serving the window: the first of `batches`, once
// the copies of all of them were filled again where one found no room.
void CommitBatch::CommitHere(const std::vector<Entries*>& batches) {
  FillAgainAfterNoRoom(batches);
  const Steps served = [this](std::size_t n, const Work& work) { Together(n, work); };
  Committing placed = PlaceEntries(*batches.front(), served);
  SyncFoldersOf(placed, *batches.front(), served);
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
    auto folders = std::make_shared<std::vector<std::vector<std::size_t>>>(
        ByFolder(copies.size(), [&copies](std::size_t i) { return copies[i]->FolderKey(); }));
    Start(Pool(), removals_->pending, folders->size(), [&copies, folders](std::size_t g) {
      for (std::size_t i : (*folders)[g]) copies[i]->RemoveOld();
    });
  }
  if (failure) std::rethrow_exception(failure);
}

void CommitBatch::FinishRemovals() {
  if (!removals_) return;
  std::unique_ptr<Removals> removals = std::move(removals_);
  ServeUntilEnded(removals->pending);
  for (const auto& copy : removals->copies) copy->NoteRemoval(window_);
}
