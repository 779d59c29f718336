#include "zip_comment_writer.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <thread>

#include "archive_outcomes.h"
#include "block_sharing_volumes.h"
#include "comment_plan.h"
#include "commit_batch.h"
#include "file_system.h"
#include "file_transfer.h"
#include "io_error.h"
#include "program_values.h"
#include "run_modes.h"
#include "run_notes.h"
#include "sync_serving_window.h"
#include "temp_names.h"
#include "zip_end_record.h"

namespace {

using platform::ErrorCode;
using platform::kErrorSuccess;

[[noreturn]] void Fail(ErrorCode code, const std::string& archivePath) {
  throw EInOutError(code, archivePath);
}

// Creates the copy in the temporary folder under a fresh name; a name that
// already exists (ours from an earlier call in the same millisecond, or
// anybody's file or link) is never opened, and another number is drawn.
ErrorCode CreateInTempFolder(platform::TempCopy& copy) {
  const TempPlace place = CurrentTempPlace();
  TempNameGenerator names(place.seed);
  ErrorCode code = platform::kErrorFileExists;
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    code = platform::CreateTempCopy(place.folder + names.NextName(), copy);
    if (code != platform::kErrorFileExists) break;
  }
  return code;
}

// The copy goes beside the archive where the platform allows, and into the
// temporary folder otherwise.
ErrorCode CreateCopy(const platform::OpenedArchive& archive, platform::TempCopy& copy) {
  return platform::FirstCopyGoesBeside() ? platform::CreateCopyBeside(archive, copy)
                                         : CreateInTempFolder(copy);
}

// With --keep-date the copy takes the archive's modification time, after its
// last write.
ErrorCode KeepDate(platform::TempCopy& copy, const platform::OpenedArchive& archive) {
  if (!RunModes.keepDate) return kErrorSuccess;
  return platform::KeepModifiedTime(copy.file(), archive.saved());
}

// The sync before the rename may take seconds: the window is served meanwhile.
// On POSIX the replaced archive's last close, which frees its blocks and can
// take a while for a large one, comes on that thread too.
ErrorCode CommitServed(platform::TempCopy& copy, const platform::OpenedArchive& archive,
                       RunWindow& window) {
  return RunWhileServingWindow(window, [&] {
    const ErrorCode code = platform::CommitCopy(copy, archive);
#ifndef _WIN32
    if (code == kErrorSuccess) archive.CloseFile();
#endif
    return code;
  });
}

// A copy that cannot take the archive's place from the temporary folder is
// copied once more, into a file beside the archive, which then takes it.
ErrorCode CommitThroughCopyBeside(platform::TempCopy& temp, const platform::OpenedArchive& archive,
                                  RunWindow& window) {
  platform::TempCopy beside;
  BlockCopy copy;
  ErrorCode code = platform::FileSize(temp.file(), copy.size);
  if (code == kErrorSuccess) code = platform::CreateCopyBeside(archive, beside);
  if (code == kErrorSuccess) code = CopyBlocks(temp.file(), beside.file(), copy, window);
  if (code == kErrorSuccess) code = KeepDate(beside, archive);
  if (code == kErrorSuccess) code = CommitServed(beside, archive, window);
  // The first copy has done its part: it goes now, or is named as left over.
  if (code == kErrorSuccess) temp.RollBack();
  return code;
}

ErrorCode Commit(platform::TempCopy& temp, const platform::OpenedArchive& archive,
                 RunWindow& window) {
  const ErrorCode code = CommitServed(temp, archive, window);
  if (code != platform::kErrorNotSameDevice) return code;
  return CommitThroughCopyBeside(temp, archive, window);
}

// What becomes of the archive, decided from its end record before anything
// is copied.
CommentPlan PlanFor(platform::File& archive, std::uint64_t size, const std::string& comment,
                    const std::string& archivePath) {
  const ZipEndRecord record =
      LocateZipEndRecord(size, [&](std::uint64_t offset, std::uint32_t count, unsigned char* into) {
        std::uint32_t got = 0;
        const ErrorCode code = platform::ReadBlockAt(archive, offset, into, count, got);
        if (code != kErrorSuccess) Fail(code, archivePath);
        return got == count;
      });
  return PlanComment(record, RunModes.comment, comment);
}

// The size the writer plans with: on POSIX the one the open saw.
std::uint64_t SizeOf(const platform::OpenedArchive& archive, const std::string& archivePath) {
#ifdef _WIN32
  std::uint64_t size = 0;
  const ErrorCode code = platform::FileSize(archive.file(), size);
  if (code != kErrorSuccess) Fail(code, archivePath);
  return size;
#else
  (void)archivePath;
  return archive.saved().size;
#endif
}

// What the writer decided from the archive as it opened it.
struct Decision {
  std::uint64_t size = 0;
  CommentPlan plan;
};

// Opens the archive and decides what becomes of it; only an archive that is
// to be copied is claimed then. A dry run opens it as it always did.
ErrorCode OpenOnce(const std::string& archivePath, const std::string& comment,
                   const platform::Folder* holder, platform::OpenedArchive& archive,
                   Decision& decision) {
  const ErrorCode code = RunModes.dryRun
                             ? platform::OpenArchiveToInspect(archivePath, archive, holder)
                             : platform::OpenArchiveUnclaimed(archivePath, archive, holder);
  if (code != kErrorSuccess) return code;
  decision.size = SizeOf(archive, archivePath);
  decision.plan = PlanFor(archive.file(), decision.size, comment, archivePath);
  if (RunModes.dryRun || !decision.plan.ChangesBytes()) return kErrorSuccess;
  return platform::ClaimOpenedArchive(archive, holder);
}

// Another run of this program works on the archive (or this run does,
// through another name of the same file, in a copy that waits for the
// batch): the copies that wait go first, then the run waits, serving the
// window, until the archive is free, and opens and decides again on the
// archive as the other left it. A click on "Dur" ends the wait; the archive
// is then reported with 33.
ErrorCode Open(const std::string& archivePath, const std::string& comment,
               const platform::Folder* holder, platform::OpenedArchive& archive, Decision& decision,
               RunWindow& window) {
  ErrorCode code = OpenOnce(archivePath, comment, holder, archive, decision);
  if (code == platform::kErrorLockViolation && RunCommitBatch != nullptr) {
    RunCommitBatch->Flush();
    code = OpenOnce(archivePath, comment, holder, archive, decision);
  }
  while (code == platform::kErrorLockViolation && !StopRequested) {
    window.ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    code = OpenOnce(archivePath, comment, holder, archive, decision);
  }
  return code;
}

// The bytes that the copy wrote itself: what fills the run's batch. Blocks
// that the file system shares with the archive cost its sync nothing.
std::uint64_t BytesWritten(const BlockCopy& copy, const CommentPlan& plan) {
  const std::uint64_t shared = std::min(copy.sharedBytes, copy.size);
  return copy.size - shared + plan.tail.size();
}

// One archive on its way: the archive as it was opened, its complete copy,
// and what the copy makes of it once it is in place.
class ArchiveCopy : public WaitingCopy {
 public:
  ArchiveCopy(std::string path, RunWindow& window) : path_(std::move(path)), window_(window) {}
  // A copy that never took its archive's place goes; one that cannot be
  // removed is named.
  ~ArchiveCopy() override {
    if (temp.committed()) return;
    temp.RollBack();
    if (temp.leftover().empty()) return;
    const bool bare = platform::FirstCopyGoesBeside();
    window_.NoteLeftover(bare ? FolderPrefixOf(path_) + temp.leftover() : temp.leftover());
  }

 private:
  // Let go once the copy is in place, so that an archive whose old archive
  // still goes holds one open file only.
  std::unique_ptr<platform::OpenedArchive> opened_ = std::make_unique<platform::OpenedArchive>();

 public:
  platform::OpenedArchive& archive = *opened_;
  platform::TempCopy temp;
  ArchiveOutcome outcome = ArchiveOutcome::ChangedUnderCopy;
  std::uint64_t bytes = 0;

  // A copy beside its archive waits: unnamed, a kill leaves it nowhere;
  // named (on a file system without unnamed files), a kill leaves it under
  // the run's hidden name, which the next run removes.
  bool MayWait() const { return platform::FirstCopyGoesBeside(); }

  const std::string& ArchivePath() const override { return path_; }
  std::uint64_t Bytes() const override { return bytes; }
  std::string FolderKey() const override { return FolderPrefixOf(path_); }
  ErrorCode MakeDurable() override { return filledOnPool_ ? filled_ : platform::SyncCopy(temp); }
  bool TakesPlace() const override { return outcome != ArchiveOutcome::ChangedUnderCopy; }
  ErrorCode TakeArchivesPlace() override {
    return platform::CommitCopy(temp, archive, platform::CommitSyncs::Caller);
  }
  ErrorCode SyncFolder() override { return platform::SyncArchiveFolder(archive); }
#ifdef _WIN32
  // Windows commits each copy on its own, and no copy waits.
  ErrorCode Complete(ErrorCode folderSync) override {
    return platform::CompleteCommit(temp, archive, folderSync);
  }
#else
  // The last step that needs the archive as it was opened.
  ErrorCode Complete(ErrorCode folderSync) override {
    const ErrorCode code = platform::CompleteCommitLeavingOld(temp, archive, folderSync, old_);
    if (code == kErrorSuccess) opened_.reset();
    return code;
  }
  ErrorCode PrepareToTakePlace() override { return platform::NameCopyBeside(temp); }
  void RemoveOld() override { oldRemoved_ = platform::RemoveReplacedArchive(old_); }
  void NoteRemoval(RunWindow& window) const override {
    if (!oldRemoved_) window.NoteLeftover(old_.path);
  }
#endif
  void CountIn(RunWindow& window) const override {
    CountOutcome(outcome, path_, window);
    if (!temp.leftover().empty()) window.NoteLeftover(temp.leftover());
  }

  // Fills the copy on the run's pool, gives it the archive's attributes and
  // date and syncs it, touching no window; the batch waits for the end.
  void SetFill(BlockCopy copy, std::string tail, ArchiveOutcome planned);
  void Fill() override;
  std::exception_ptr FillFailure() const override { return failure_; }
  void StartAgain() override;
  void EndFill() override;

 private:
  static std::string FolderPrefixOf(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && !platform::EndsPathPrefix(path[end - 1])) --end;
    return path.substr(0, end);
  }

  const std::string path_;
  RunWindow& window_;
  BlockCopy copy_;
  std::string tail_;  // the copy's new ending
  ArchiveOutcome planned_ = ArchiveOutcome::ChangedUnderCopy;
  bool filledOnPool_ = false;
  ErrorCode filled_ = kErrorSuccess;  // the attributes' or the sync's error number
  std::exception_ptr failure_;        // what ends the run at this archive's turn
#ifndef _WIN32
  platform::ReplacedArchive old_;  // after the commit, until RemoveOld
  bool oldRemoved_ = true;
#endif
};

// What the archive has besides its bytes, and with --keep-date its date.
ErrorCode GiveArchivesAttributes(ArchiveCopy& job) {
  const ErrorCode code = platform::CarryAttributes(job.archive, job.temp);
  return code != kErrorSuccess ? code : KeepDate(job.temp, job.archive);
}

// Nothing of the window is touched from the pool: the walk's thread serves it
// while the pool fills copies.
class UnservedWindow : public RunWindow {
 public:
  std::string StartButtonCaption() const override { return {}; }
  void SetStartButtonCaption(const std::string&) override {}
  void SetRunControlsEnabled(bool) override {}
  std::string CommentBoxText() const override { return {}; }
  std::string PathCaption() const override { return {}; }
  void SetPathCaption(const std::string&) override {}
  void ClearReport() override {}
  void AppendReportLine(const std::string&) override {}
  void ProcessPendingMessages() override {}
};

void ArchiveCopy::SetFill(BlockCopy copy, std::string tail, ArchiveOutcome planned) {
  copy_ = copy;
  copy_.windowBetweenSteps = false;
  tail_ = std::move(tail);
  copy_.ending = &tail_;
  planned_ = planned;
  filledOnPool_ = true;
  // At most; where copies of this run shared blocks, only what is written.
  bytes = copy_.size + tail_.size();
  if (VolumeSharesBlocks(archive.saved().volume)) bytes -= ShareableLength(copy_);
}

void ArchiveCopy::Fill() {
  try {
    UnservedWindow unserved;
    ErrorCode code = CopyBlocks(archive.file(), temp.file(), copy_, unserved);
    if (code != kErrorSuccess) Fail(code, path_);
    if (copy_.sharedBytes > 0) NoteVolumeSharesBlocks(archive.saved().volume);
    filled_ = copy_.placed ? GiveArchivesAttributes(*this) : kErrorSuccess;
    if (filled_ != kErrorSuccess) return;
    // The archive changed under the copy so that the ending found no place:
    // it stays as it is, and the copy goes.
    if (!copy_.placed) return;
    outcome = planned_;
    filled_ = platform::SyncCopy(temp);
  } catch (const std::bad_alloc&) {
    failure_ = std::make_exception_ptr(EInOutError(platform::kErrorNotEnoughMemory, path_));
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void ArchiveCopy::StartAgain() {
  failure_ = nullptr;
  filled_ = kErrorSuccess;
  outcome = ArchiveOutcome::ChangedUnderCopy;
  const ErrorCode code = platform::CopyAgainFromStart(archive.file(), temp.file());
  if (code != kErrorSuccess) failure_ = std::make_exception_ptr(EInOutError(code, path_));
}

// The archive stays open until every copy of the batch is filled, so that
// any of them can be filled again.
void ArchiveCopy::EndFill() {
  if (!filledOnPool_ || failure_ || filled_ != kErrorSuccess) return;
  const ErrorCode code = archive.file().Close();
  if (code != kErrorSuccess) failure_ = std::make_exception_ptr(EInOutError(code, path_));
}

// The complete copy waits for the run's batch, or is committed now, after
// every copy that waits, so that the Report keeps the walk's order.
std::int32_t CommitOrWait(std::unique_ptr<ArchiveCopy> job, RunWindow& window) {
  if (RunCommitBatch != nullptr && job->MayWait()) {
    platform::StartWriteBack(job->temp.file(), 0, 0);
    RunCommitBatch->Wait(std::move(job));
    return 0;
  }
  if (RunCommitBatch != nullptr) RunCommitBatch->Flush();
  const ErrorCode replaceCode = Commit(job->temp, job->archive, window);
  if (replaceCode != kErrorSuccess) return replaceCode;
  job->CountIn(window);
  return 0;
}

// A refusal that comes from what the file system is, not from this archive,
// is noted beside its Report line.
ErrorCode RefusedBy(ErrorCode code, const std::string& archivePath, RunWindow& window) {
  if (code == platform::kErrorWriteProtect || code == platform::kErrorNotSupported) {
    window.NoteFileSystemRefusal(archivePath, code);
  }
  return code;
}

std::int32_t StampArchive(const std::string& archivePath, const std::string& comment,
                          RunWindow& window, const platform::Folder* holder) {
  auto job = std::make_unique<ArchiveCopy>(archivePath, window);
  platform::OpenedArchive& archive = job->archive;
  Decision decision;
  const ErrorCode openCode = Open(archivePath, comment, holder, archive, decision, window);
  if (openCode != kErrorSuccess) return RefusedBy(openCode, archivePath, window);

  BlockCopy copy;
  copy.toEndOfFile = true;
  copy.size = decision.size;
  ErrorCode code = kErrorSuccess;
  const CommentPlan& plan = decision.plan;
  if (plan.ChangesBytes() && archive.saved().links > 1) {
    NoteArchiveWithOtherNames(archivePath, archive.saved().links);
  }
  // An archive whose bytes would stay as they are is left as it is: no copy
  // moves its date or makes backups see it changed.
  if (RunModes.dryRun || !plan.ChangesBytes()) {
    window.ProcessPendingMessages();
    CountOutcome(plan.outcome, archivePath, window);
    return 0;
  }
  copy.ending = &plan.tail;
  copy.keptLength = plan.keptLength;
  const ErrorCode createCode = CreateCopy(archive, job->temp);
  if (createCode != kErrorSuccess) return RefusedBy(createCode, archivePath, window);
  // The copy is filled and synced on the run's pool while the walk goes on;
  // it counts at its turn in the walk's order. The window is served once
  // per archive, as the copy on this thread would: a stop clicked now
  // finishes this archive and those before it.
  if (RunCommitBatch != nullptr && job->MayWait()) {
    job->SetFill(copy, plan.tail, plan.outcome);
    RunCommitBatch->WaitFilled(std::move(job));
    window.ProcessPendingMessages();
    return 0;
  }

  code = CopyBlocks(archive.file(), job->temp.file(), copy, window);
  if (code != kErrorSuccess) Fail(code, archivePath);
  const ErrorCode givenCode = copy.placed ? GiveArchivesAttributes(*job) : kErrorSuccess;
  if (givenCode != kErrorSuccess) return givenCode;
  code = archive.file().Close();
  if (code != kErrorSuccess) Fail(code, archivePath);
  // The archive changed under the copy so that the ending found no place:
  // it stays as it is, and the copy goes.
  if (!copy.placed) {
    CountOutcome(ArchiveOutcome::ChangedUnderCopy, archivePath, window);
    return 0;
  }
  job->outcome = plan.outcome;
  job->bytes = BytesWritten(copy, plan);
  return CommitOrWait(std::move(job), window);
}

}  // namespace

std::int32_t AddZipComment(const std::string& archivePath, const std::string& comment,
                           RunWindow& window, const platform::Folder* holder) {
  // Memory that runs out ends the run like an I/O error, after the copy in
  // progress has gone with everything it held.
  try {
    return StampArchive(archivePath, comment, window, holder);
  } catch (const std::bad_alloc&) {
    throw EInOutError(platform::kErrorNotEnoughMemory, archivePath);
  }
}
