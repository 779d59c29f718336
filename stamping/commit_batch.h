// CommitBatch: complete copies of small archives wait, a bounded number at a
// time, and are made durable together: one round of syncs for all of them,
// then each takes its archive's place in the walk's order, then each folder
// that received one is synced once, and an archive whose folder could not
// be synced gets its place back. Only then does an archive count or get its
// Report line, so the Report reads as if each archive had been committed
// on its own, in the same order, and nothing counts before it is durable.
// The old archives, under their hidden names, go after they counted, all at
// once. The syncs and removals run on threads that the batch starts once
// and keeps, while the window is served; a full batch is committed on
// threads of its own while the walk makes the next one.
//
// The batch is also the window of the walk and the writer: a Report line
// that comes while copies wait waits behind them.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "run_window.h"

// A complete copy that waits for its commit. Every call but those of the
// Report may come from a thread other than the window's.
class WaitingCopy {
 public:
  virtual ~WaitingCopy() = default;  // a copy never committed is rolled back

  virtual const std::string& ArchivePath() const = 0;
  virtual std::uint64_t Bytes() const = 0;
  // Copies with the same key lie in one folder, which one sync serves.
  virtual std::string FolderKey() const = 0;

  // A copy handed over before it is filled: fills it on the batch's threads
  // (never touching the window), and then what ends the run at this
  // archive's turn, if anything does.
  virtual void Fill() {}
  virtual std::exception_ptr FillFailure() const { return nullptr; }
  // Gives back the room the copy took, so that the next Fill begins it
  // again; a failure to do so is its FillFailure.
  virtual void StartAgain() {}
  // Once every copy of the batch is filled: lets go of the archive; a
  // failure to do so ends the run at this archive's turn.
  virtual void EndFill() {}
  // False for a copy that only counts, at its turn, and goes.
  virtual bool TakesPlace() const { return true; }

  virtual platform::ErrorCode MakeDurable() = 0;  // the copy's bytes on disk
  // Before the copies of a batch take their places, in any order and
  // together: what needs no order, such as the copy's own hidden name.
  virtual platform::ErrorCode PrepareToTakePlace() { return platform::kErrorSuccess; }
  virtual platform::ErrorCode TakeArchivesPlace() = 0;  // the names, not yet synced
  virtual platform::ErrorCode SyncFolder() = 0;         // the names on disk
  // After the folder's sync (its result): keeps the place, or gives the
  // archive its place back when the sync failed, and returns `folderSync`.
  virtual platform::ErrorCode Complete(platform::ErrorCode folderSync) = 0;

  // On the window's thread, once the copy is durably in place: counts what
  // became of the archive and gives it its Report line, if it has one.
  virtual void CountIn(RunWindow& window) const = 0;

  // After the archive counted: the old archive, under its hidden name, goes.
  virtual void RemoveOld() {}
  // On the window's thread after RemoveOld: names what could not be removed.
  virtual void NoteRemoval(RunWindow& window) const { (void)window; }
};

class WorkerPool;

struct CommitBatchLimits {
  std::uint32_t copies = 256;
  std::uint64_t bytes = 64ull * 1024 * 1024;
};

class CommitBatch : public RunWindow {
 public:
  CommitBatch(RunWindow& window, CommitBatchLimits limits);
  ~CommitBatch() override;
  CommitBatch(const CommitBatch&) = delete;
  CommitBatch& operator=(const CommitBatch&) = delete;

  // Takes a copy. A full batch is committed on the batch's committing
  // threads while the walk fills the next one, and given out, in the walk's
  // order, when the walk comes by once it is committed, or when the next
  // batch is full and kMostInFlight already commit: at most three batches
  // wait at once. Only a copy that a kill leaves nowhere in the user's
  // folders may wait.
  void Wait(std::unique_ptr<WaitingCopy> copy);
  // Takes a copy that is yet to be filled: it is filled and synced on the
  // batch's threads while the walk goes on, and commits in its turn. A
  // failure of the fill ends the run at that archive's turn, after the
  // copies before it counted; the copies after it go, unreported.
  void WaitFilled(std::unique_ptr<WaitingCopy> copy);
  // Commits every waiting copy and gives out their Report lines and counts
  // and the lines that waited behind them, in order; returns once every old
  // archive has gone, or has been named.
  void Flush();

  // The window's side: everything passes through, Report lines wait while
  // copies do.
  std::string StartButtonCaption() const override { return window_.StartButtonCaption(); }
  void SetStartButtonCaption(const std::string& caption) override {
    window_.SetStartButtonCaption(caption);
  }
  void SetRunControlsEnabled(bool enabled) override { window_.SetRunControlsEnabled(enabled); }
  std::string CommentBoxText() const override { return window_.CommentBoxText(); }
  std::string PathCaption() const override { return window_.PathCaption(); }
  void SetPathCaption(const std::string& path) override { window_.SetPathCaption(path); }
  void ClearReport() override { window_.ClearReport(); }
  void AppendReportLine(const std::string& line) override;
  void ProcessPendingMessages() override;
  void NoteLeftover(const std::string& path) override { window_.NoteLeftover(path); }
  void NoteFileSystemRefusal(const std::string& archivePath, int code) override {
    window_.NoteFileSystemRefusal(archivePath, code);
  }

  struct Entry {
    std::unique_ptr<WaitingCopy> copy;  // or a Report line that waits behind copies
    std::string line;
    platform::ErrorCode code = platform::kErrorSuccess;
  };
  using Entries = std::deque<Entry>;
  struct Pending;
  struct Committing;

 private:
  struct Removals;
  struct InFlight;
  using Work = std::function<void(std::size_t)>;
  // Calls `work` for 0 .. count-1 and returns once every call has ended.
  using Steps = std::function<void(std::size_t count, const Work& work)>;

  // At most two batches commit at once: one has its copies placed while the
  // folders of the one before it are synced.
  static constexpr std::size_t kMostInFlight = 2;

  void HandOver();
  void PlaceInFlight(InFlight& flight);
  void FinishOldest();
  void FinishInOrderHere();
  void AbandonInFlight();
  void DropWaiting();
  void CommitWaiting();
  void CommitHere(const std::vector<Entries*>& batches);
  Committing PlaceEntries(Entries& entries, const Steps& together);
  void SyncFoldersOf(Committing& batch, Entries& entries, const Steps& together);
  void FillAgainAfterNoRoom(const std::vector<Entries*>& batches);
  void GiveOut(Entries& entries);

  WorkerPool& Pool();
  void Start(WorkerPool& pool, Pending& pending, std::size_t count, Work work);
  // On the window's thread: the calls run on the batch's threads and the
  // window is served, at least once when count > 0, until every call ended.
  void Together(std::size_t count, const Work& work);
  void Unserved(std::size_t count, const Work& work);
  void ServeUntilEnded(Pending& pending);
  static bool Ended(Pending& pending);
  // Waits for the old archives of the last batch and names those that stay.
  void FinishRemovals();

  RunWindow& window_;
  CommitBatchLimits limits_;
  Entries entries_;
  std::uint32_t waitingCopies_ = 0;
  std::uint64_t waitingBytes_ = 0;
  std::unique_ptr<Removals> removals_;
  std::unique_ptr<Pending> fills_;                    // the copies being filled
  std::deque<std::unique_ptr<InFlight>> committing_;  // oldest first
  std::atomic<bool> leftToTheWalk_{false};            // set by the placing thread
  // Ended before what their jobs use: the fills, removals and the window's
  // own steps; the committing steps; the syncing and placing threads.
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<WorkerPool> commitPool_;
  std::unique_ptr<WorkerPool> syncer_;
  std::unique_ptr<WorkerPool> placer_;
};

// The batch of the run in progress, or nullptr: the writer gives it its
// copies, and a click on "Dur" its lines.
extern CommitBatch* RunCommitBatch;
