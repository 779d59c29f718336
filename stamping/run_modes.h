// How a run treats the comments that archives already have, and what it
// leaves of them. Only zelvora-cli changes the modes; the windows always run
// with the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

extern TRunModes RunModes;

// The empty line and the three summary lines of the run in its mode.
std::vector<std::string> RunSummaryLines(std::int32_t zipFileCount);
