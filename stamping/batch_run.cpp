#include "batch_run.h"

#include "comment_text.h"
#include "folder_walk.h"
#include "io_error.h"
#include "program_values.h"
#include "report_lines.h"
#include "run_modes.h"

namespace {

const char* const kStartCaption = "Başla";
const char* const kStopCaption = "Dur";

ClickResult RequestStop(RunWindow& window) {
  StopRequested = true;
  for (const std::string& line : StopLines()) window.AppendReportLine(line);
  ClickResult result;
  result.outcome = ClickOutcome::StopRequested;
  return result;
}

void AppendSummary(RunWindow& window, std::int32_t zipFileCount) {
  for (const std::string& line : RunSummaryLines(zipFileCount)) window.AppendReportLine(line);
}

// The walk with its summary; an EInOutError ends it with one Report line
// instead of the summary.
void Walk(RunWindow& window, ClickResult& result) {
  try {
    result.zipFileCount = ScanFolder(ChosenFolder, window);
    AppendSummary(window, result.zipFileCount);
    result.outcome = ClickOutcome::RunFinished;
    result.failureCount =
        FailedZipFileCount(result.zipFileCount) + RunCounters.UnlistedFolderCount;
  } catch (const EInOutError& error) {
    window.AppendReportLine(InOutErrorLine(error.ArchivePath(), error.what()));
    result.outcome = ClickOutcome::RunFailed;
    result.message = error.what();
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
  ModeCounters = TModeCounters{};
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
