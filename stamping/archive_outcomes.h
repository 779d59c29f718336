// Every way an archive leaves a run, one row each: its Report line, the
// counter that counts it, what it means for the run's exit status and
// whether the archive is rewritten. The writer, the walk, the batch, the
// run's summary and zelvora-cli read the table; adding an outcome is one
// enumerator, one counter and one row here.
#pragma once

#include <cstdint>
#include <string>

#include "program_values.h"
#include "report_lines.h"
#include "run_window.h"

enum class ArchiveOutcome {
  Commented,         // the archive received the comment (or, replaced, has it already)
  Stripped,          // its comment was removed
  NothingToStrip,    // it had no comment to remove and stays as it is
  AlreadyCommented,  // left as it is for its comment, which only a replace gives way
  // Refused, and left as it is:
  NoEndRecord,       // no single end record passes every check: not a ZIP archive
  Padded,            // zero bytes follow its comment, which only a replace removes
  CommentTooLong,    // the comment does not fit the 16-bit length field
  TwoEndRecords,     // readers would take another end record, now or after the change
  ChangedUnderCopy,  // it changed while it was copied, so the ending found no place
  ErrorNumber,       // it could not be opened, copied or replaced: the error number
};

// Counts of the outcomes besides `CommentedCount`; the run zeroes them with
// RunCounters.
struct TOutcomeCounters {
  std::int32_t StrippedCount = 0;
  std::int32_t NothingToStripCount = 0;
  std::int32_t AlreadyCommentedCount = 0;
  std::int32_t NoEndRecordCount = 0;
  std::int32_t PaddedCount = 0;
  std::int32_t CommentTooLongCount = 0;
  std::int32_t TwoEndRecordsCount = 0;
  std::int32_t ChangedUnderCopyCount = 0;
  std::int32_t ErrorNumberCount = 0;
};

extern TOutcomeCounters OutcomeCounters;

// What an outcome makes of the run's exit status.
enum class OutcomeShare {
  Success,  // the archive ended as the run's mode asks
  Failure,  // it did not: the run ended with failures
};

struct OutcomeRow {
  ArchiveOutcome outcome;
  // The archive's Report line is its path and this text; none when null.
  const char* line;
  bool withErrorNumber;  // the line goes on with kErrorNumberMark and the number
  std::int32_t* counter;
  OutcomeShare share;
  // A copy takes the archive's place, unless its bytes would stay the same;
  // a dry run only counts and reports.
  bool rewritesArchive;
};

// clang-format off
inline const OutcomeRow kOutcomeTable[] = {
  // outcome                        Report line  number  counter                                  share                  rewrites
  {ArchiveOutcome::Commented,        nullptr,     false,  &RunCounters.CommentedCount,             OutcomeShare::Success, true},
  {ArchiveOutcome::Stripped,         nullptr,     false,  &OutcomeCounters.StrippedCount,          OutcomeShare::Success, true},
  {ArchiveOutcome::NothingToStrip,   nullptr,     false,  &OutcomeCounters.NothingToStripCount,    OutcomeShare::Success, false},
  {ArchiveOutcome::AlreadyCommented, kFailedMark, false,  &OutcomeCounters.AlreadyCommentedCount,  OutcomeShare::Failure, false},
  {ArchiveOutcome::NoEndRecord,      kFailedMark, false,  &OutcomeCounters.NoEndRecordCount,       OutcomeShare::Failure, false},
  {ArchiveOutcome::Padded,           kFailedMark, false,  &OutcomeCounters.PaddedCount,            OutcomeShare::Failure, false},
  {ArchiveOutcome::CommentTooLong,   kFailedMark, false,  &OutcomeCounters.CommentTooLongCount,    OutcomeShare::Failure, false},
  {ArchiveOutcome::TwoEndRecords,    kFailedMark, false,  &OutcomeCounters.TwoEndRecordsCount,     OutcomeShare::Failure, false},
  {ArchiveOutcome::ChangedUnderCopy, kFailedMark, false,  &OutcomeCounters.ChangedUnderCopyCount,  OutcomeShare::Failure, false},
  {ArchiveOutcome::ErrorNumber,      kFailedMark, true,   &OutcomeCounters.ErrorNumberCount,       OutcomeShare::Failure, false},
};
// clang-format on

const OutcomeRow& RowOf(ArchiveOutcome outcome);

// The archive's Report line for the outcome; empty when it gives none.
std::string OutcomeReportLine(ArchiveOutcome outcome, const std::string& archivePath,
                              std::int32_t errorNumber = 0);

// Counts what became of one archive and appends its Report line.
void CountOutcome(ArchiveOutcome outcome, const std::string& archivePath, RunWindow& window,
                  std::int32_t errorNumber = 0);

// ZIP-named files that did not end as the run's mode asks: every one that
// was not counted as a success.
std::int32_t FailedZipFileCount(std::int32_t zipFileCount);
