// The program-wide values that the folder choice, the run, the walk and the
// writer share. They live from program start to program end.
#pragma once

#include <cstdint>
#include <string>

struct TRunCounters {
  std::int32_t SubfolderCount = 0;
  std::int32_t FileCount = 0;
  std::int32_t CommentedCount = 0;
  // Folders that could not be listed, each with its Report line; not shown
  // in the summary, but a run with one did not see everything.
  std::int32_t UnlistedFolderCount = 0;
};

// The folder that the user chose; the root of every run. Native path.
extern std::string ChosenFolder;
// The comment of the current run, as Windows-1254 bytes.
extern std::string CommentText;
// Set by a click on "Dur", read by the walk, cleared at the end of a run.
extern bool StopRequested;
extern TRunCounters RunCounters;
