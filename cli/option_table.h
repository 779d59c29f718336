// Every option of zelvora-cli, once: its names, its argument, its help line
// and the modes it belongs to. The parser, --help, the usage lines and the
// check of the man pages all read this table.
#pragma once

#include <string>
#include <vector>

struct CliOptions;

enum class OptionMode {
  Any,      // goes with every run
  Writing,  // a run that writes a comment; never with a Strip option
  Strip,    // a run that removes the comments; it has a usage line of its own
  Alone,    // tells something and runs nothing (--help, --version)
};

struct CliOption {
  const char* longName;  // without its "--"
  char shortName;
  const char* argument;  // the argument's name in English, nullptr when it takes none
  const char* help;      // English; "\n" starts a continuation line
  OptionMode mode;
  int group;                       // options of one group (not 0) exclude each other
  bool CliOptions::*flag;          // set when given, or nullptr
  std::string CliOptions::*value;  // takes the argument, or nullptr
};

// The group of the two sources of the comment.
constexpr int kCommentSource = 1;

const std::vector<CliOption>& CliOptionTable();

// The entry with this short name, nullptr when there is none.
const CliOption* FindShortOption(int shortName);

// The name of the folder argument, in English.
extern const char* const kFolderArgument;

// "--name" or "--name ARGUMENT", as the usage lines show an option, and
// "-n, --name ARGUMENT", as the help does; in the message language.
std::string LongForm(const CliOption& option);
std::string HelpTag(const CliOption& option);

// The usage lines, each beginning with the program's name: the writing run,
// the stripping run, and the options that run nothing.
std::vector<std::string> UsageLines();
