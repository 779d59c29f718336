#include "batch_run.h"

#include <algorithm>

#include "archive_outcomes.h"
#include "block_sharing_volumes.h"
#include "comment_text.h"
#include "commit_batch.h"
#include "file_transfer.h"
#ifndef _WIN32
#include "file_system_abilities.h"
#endif
#include "folder_walk.h"
#include "io_error.h"
#include "program_values.h"
#include "report_lines.h"
#include "run_modes.h"

namespace {

const char* const kStartCaption = "Başla";
const char* const kStopCaption = "Dur";

// The stop lines wait, like every line of the run, behind the copies that
// wait for their commit.
ClickResult RequestStop(RunWindow& window) {
  StopRequested = true;
  RunWindow& report = RunCommitBatch != nullptr ? *RunCommitBatch : window;
  for (const std::string& line : StopLines()) report.AppendReportLine(line);
  ClickResult result;
  result.outcome = ClickOutcome::StopRequested;
  return result;
}

void AppendSummary(RunWindow& window, std::int32_t zipFileCount) {
  for (const std::string& line : RunSummaryLines(zipFileCount)) window.AppendReportLine(line);
}

// The batch of the run, known to the writer and to a click on "Dur" while
// the run lasts, whichever way it ends.
class RunBatch {
 public:
  // Three batches may wait at once: two being committed while the next fills.
  explicit RunBatch(RunWindow& window)
      : batch_(window, CommitBatchLimits{std::max(1u, platform::CopiesThatMayWaitOpen() / 3),
                                         64ull << 20}) {
    RunCommitBatch = &batch_;
    ForgetVolumesThatShareBlocks();
#ifndef _WIN32
    // Each run learns its file systems afresh.
    platform::ForgetFileSystemAbilities();
#endif
  }
  ~RunBatch() { RunCommitBatch = nullptr; }
  CommitBatch& batch() { return batch_; }

 private:
  CommitBatch batch_;
};

// Commits the copies that wait before the archive that failed. A copy still
// being filled when the walk failed may fail too, earlier in the walk's
// order: the run then ends at that one.
EInOutError FlushBefore(CommitBatch& batch, EInOutError failure) {
  for (;;) {
    try {
      batch.Flush();
      return failure;
    } catch (const EInOutError& earlier) {
      failure = earlier;
    }
  }
}

// The walk with its summary; an EInOutError ends it with one Report line
// instead of the summary. Either way the copies that wait are committed
// first: those of a stopped walk, and those made before the failing archive.
void Walk(RunWindow& window, ClickResult& result) {
  RunBatch run(window);
  CommitBatch& batch = run.batch();
  try {
    result.zipFileCount = ScanFolder(ChosenFolder, batch);
    batch.Flush();
    AppendSummary(batch, result.zipFileCount);
    result.outcome = ClickOutcome::RunFinished;
    result.failureCount = FailedZipFileCount(result.zipFileCount) + RunCounters.UnlistedFolderCount;
  } catch (const EInOutError& error) {
    const EInOutError first = FlushBefore(batch, error);
    batch.AppendReportLine(InOutErrorLine(first.ArchivePath(), first.what()));
    result.outcome = ClickOutcome::RunFailed;
    result.message = first.what();
  }
}

ClickResult StartRun(RunWindow& window) {
  window.ProcessPendingMessages();
  ComposedComment comment = ComposeCommentText(window.CommentBoxText());
  if (!comment.accepted) {
    ClickResult refused;
    refused.outcome = ClickOutcome::CommentRefused;
    refused.message = comment.refusal;
    return refused;
  }

  window.SetStartButtonCaption(kStopCaption);
  RunCounters = TRunCounters{};
  OutcomeCounters = TOutcomeCounters{};
  window.SetRunControlsEnabled(false);
  const std::string savedPath = window.PathCaption();
  CommentText = std::move(comment.bytes);
  window.ClearReport();

  ClickResult result;
  Walk(window, result);

  window.SetRunControlsEnabled(true);
  window.SetStartButtonCaption(kStartCaption);
  window.SetPathCaption(savedPath);
  result.stopped = StopRequested;
  StopRequested = false;
  return result;
}

}  // namespace

ClickResult Button4Click(RunWindow& window) {
  if (window.StartButtonCaption() == kStopCaption) return RequestStop(window);
  return StartRun(window);
}
