/*
 * Holds the run's modes and builds its summary from the shared counters, so it must be called
 * before those are reset.
 */
#include "run_modes.h"

#include "archive_outcomes.h"
#include "program_values.h"
#include "report_lines.h"

TRunModes RunModes;

std::vector<std::string> RunSummaryLines(std::int32_t zipFileCount) {
  std::vector<std::string> lines = SummaryLines(RunCounters.SubfolderCount, RunCounters.FileCount,
                                                zipFileCount, RunCounters.CommentedCount);
  if (RunModes.comment == CommentMode::Strip) {
    // Only the closing line differs in this mode; the folder and file counts above it stay.
    lines.back() = StrippedCountLine(zipFileCount, OutcomeCounters.StrippedCount);
  }
  return lines;
}
