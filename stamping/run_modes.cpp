#include "run_modes.h"

#include "program_values.h"
#include "report_lines.h"

TRunModes RunModes;
TModeCounters ModeCounters;

std::vector<std::string> RunSummaryLines(std::int32_t zipFileCount) {
  std::vector<std::string> lines = SummaryLines(RunCounters.SubfolderCount, RunCounters.FileCount,
                                                zipFileCount, RunCounters.CommentedCount);
  if (RunModes.comment == CommentMode::Strip) {
    lines.back() = StrippedCountLine(zipFileCount, ModeCounters.StrippedCount);
  }
  return lines;
}

std::int32_t FailedZipFileCount(std::int32_t zipFileCount) {
  return zipFileCount - RunCounters.CommentedCount - ModeCounters.StrippedCount -
         ModeCounters.NothingToStripCount;
}

void CountOutcome(CommentOutcome outcome, const std::string& archivePath, RunWindow& window) {
  switch (outcome) {
    case CommentOutcome::Commented:
      ++RunCounters.CommentedCount;
      break;
    case CommentOutcome::Stripped:
      ++ModeCounters.StrippedCount;
      break;
    case CommentOutcome::NothingToStrip:
      ++ModeCounters.NothingToStripCount;
      break;
    case CommentOutcome::AlreadyCommented:
      ++ModeCounters.AlreadyCommentedCount;
      window.AppendReportLine(NotCommentedLine(archivePath));
      break;
    case CommentOutcome::Refused:
      window.AppendReportLine(NotCommentedLine(archivePath));
      break;
  }
}
