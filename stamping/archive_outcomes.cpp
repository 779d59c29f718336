/*
 * Looks each outcome up in kOutcomeTable, so that counting, the Report text and the failure total
 * follow its row and no code here branches on a particular outcome.
 */
#include "archive_outcomes.h"

TOutcomeCounters OutcomeCounters;

const OutcomeRow& RowOf(ArchiveOutcome outcome) {
  for (const OutcomeRow& row : kOutcomeTable) {
    if (row.outcome == outcome) return row;
  }
  // Every outcome has its row; the Report's test sees that none is missing.
  return kOutcomeTable[0];
}

std::string OutcomeReportLine(ArchiveOutcome outcome, const std::string& archivePath,
                              std::int32_t errorNumber) {
  const OutcomeRow& row = RowOf(outcome);
  if (row.line == nullptr) return {};
  std::string line = archivePath + row.line;
  if (row.withErrorNumber) line += kErrorNumberMark + std::to_string(errorNumber);
  return line;
}

void CountOutcome(ArchiveOutcome outcome, const std::string& archivePath, RunWindow& window,
                  std::int32_t errorNumber) {
  // Counted even when the row has no line, since the failure total is worked out from these
  // counters.
  ++*RowOf(outcome).counter;
  const std::string line = OutcomeReportLine(outcome, archivePath, errorNumber);
  if (!line.empty()) window.AppendReportLine(line);
}

std::int32_t FailedZipFileCount(std::int32_t zipFileCount) {
  // Counted down from the files found, so a file given no outcome fails too: 10 files, 6 Commented
  // and 1 NothingToStrip leave 3.
  std::int32_t failed = zipFileCount;
  for (const OutcomeRow& row : kOutcomeTable) {
    if (row.share == OutcomeShare::Success) failed -= *row.counter;
  }
  return failed;
}
