// The command line of zelvora-cli, parsed from its table of options
// (option_table.h).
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
  std::string commentFile;  // UTF-8 path, as given; "-" is the standard input
  std::string folder;       // UTF-8, as given
  std::string error;        // set when the command line is not usable, in the message language
};

// Parses the arguments (argv[0] first) with getopt_long.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

// The usage lines, and the whole help text, in the message language.
std::string CliUsage();
std::string CliHelp();
