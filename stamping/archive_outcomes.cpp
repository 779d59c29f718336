#include "archive_outcomes.h"

#include "program_values.h"
#include "report_lines.h"

TOutcomeCounters OutcomeCounters;

namespace {

using Line = OutcomeLine;
using Share = OutcomeShare;
using Outcome = ArchiveOutcome;

// clang-format off
const OutcomeRow kOutcomeTable[] = {
    // outcome                  Report line          counter                                    share           rewrites
    {Outcome::Commented,        Line::None,           &RunCounters.CommentedCount,               Share::Success, true},
    {Outcome::Stripped,         Line::None,           &OutcomeCounters.StrippedCount,            Share::Success, true},
    {Outcome::NothingToStrip,   Line::None,           &OutcomeCounters.NothingToStripCount,      Share::Success, false},
    {Outcome::AlreadyCommented, Line::Failed,         &OutcomeCounters.AlreadyCommentedCount,    Share::Failure, false},
    {Outcome::NoEndRecord,      Line::Failed,         &OutcomeCounters.NoEndRecordCount,         Share::Failure, false},
    {Outcome::Padded,           Line::Failed,         &OutcomeCounters.PaddedCount,              Share::Failure, false},
    {Outcome::CommentTooLong,   Line::Failed,         &OutcomeCounters.CommentTooLongCount,      Share::Failure, false},
    {Outcome::TwoEndRecords,    Line::Failed,         &OutcomeCounters.TwoEndRecordsCount,       Share::Failure, false},
    {Outcome::ChangedUnderCopy, Line::Failed,         &OutcomeCounters.ChangedUnderCopyCount,    Share::Failure, false},
    {Outcome::ErrorNumber,      Line::FailedWithCode, &OutcomeCounters.ErrorNumberCount,         Share::Failure, false},
};
// clang-format on

}  // namespace

const OutcomeRow& RowOf(ArchiveOutcome outcome) {
  for (const OutcomeRow& row : kOutcomeTable) {
    if (row.outcome == outcome) return row;
  }
  // Every outcome has its row; the table's test sees that none is missing.
  return kOutcomeTable[0];
}

std::string OutcomeReportLine(ArchiveOutcome outcome, const std::string& archivePath,
                              std::int32_t errorNumber) {
  switch (RowOf(outcome).line) {
    case OutcomeLine::None:
      break;
    case OutcomeLine::Failed:
      return NotCommentedLine(archivePath);
    case OutcomeLine::FailedWithCode:
      return FailedWithCodeLine(archivePath, errorNumber);
  }
  return {};
}

void CountOutcome(ArchiveOutcome outcome, const std::string& archivePath, RunWindow& window,
                  std::int32_t errorNumber) {
  ++*RowOf(outcome).counter;
  const std::string line = OutcomeReportLine(outcome, archivePath, errorNumber);
  if (!line.empty()) window.AppendReportLine(line);
}

std::int32_t FailedZipFileCount(std::int32_t zipFileCount) {
  std::int32_t failed = zipFileCount;
  for (const OutcomeRow& row : kOutcomeTable) {
    if (row.share == OutcomeShare::Success) failed -= *row.counter;
  }
  return failed;
}
