// How a run treats the comments that archives already have, and what it
// leaves of them. Only zelvora-cli changes the modes; the windows always run
// with the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_window.h"

enum class CommentMode {
  AddWhereNone,  // an archive without a comment receives the comment
  Replace,       // and an archive with one, or padded with zeros, gets it instead
  Strip,         // every comment is removed, none is written
};

struct TRunModes {
  CommentMode comment = CommentMode::AddWhereNone;
  bool keepDate = false;  // the copy keeps the modification time of the archive it replaces
  bool dryRun = false;    // nothing is written anywhere; the Report tells what would be done
};

// Counts of what the modes make of archives; the run zeroes them with RunCounters.
struct TModeCounters {
  std::int32_t StrippedCount = 0;          // archives whose comment was removed
  std::int32_t NothingToStripCount = 0;    // archives that had no comment to remove
  std::int32_t AlreadyCommentedCount = 0;  // archives left as they are for their comment
};

// What the writer made of one archive.
enum class CommentOutcome {
  Commented,         // the archive received the comment
  Stripped,          // its comment was removed
  NothingToStrip,    // it had no comment to remove and stays as it is
  Refused,           // it stays as it is, named in the Report as failed
  AlreadyCommented,  // refused as it has a comment, which only a replace gives way
};

extern TRunModes RunModes;
extern TModeCounters ModeCounters;

// The empty line and the three summary lines of the run in its mode.
std::vector<std::string> RunSummaryLines(std::int32_t zipFileCount);

// Counts what became of one archive; a refused one gets its Report line.
void CountOutcome(CommentOutcome outcome, const std::string& archivePath, RunWindow& window);

// ZIP-named files that did not end as the run's mode asks.
std::int32_t FailedZipFileCount(std::int32_t zipFileCount);
