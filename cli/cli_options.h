// The command line of zelvora-cli.
#pragma once

#include <string>
#include <vector>

struct CliOptions {
  bool help = false;
  bool version = false;
  bool replace = false;     // an archive's comment gives way to the new one
  bool strip = false;       // comments are removed, none is written
  bool keepDate = false;    // the new archive keeps the old one's modification time
  bool dryRun = false;      // nothing is touched; the Report tells what would happen
  std::string commentText;  // UTF-8, as given
  std::string commentFile;  // UTF-8 path, as given
  std::string folder;       // UTF-8, as given
  std::string error;        // set when the command line is not usable
};

// Parses the arguments (argv[0] first) with getopt_long.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

extern const char* const kCliUsage;
extern const std::string kCliHelp;
