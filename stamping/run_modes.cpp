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
