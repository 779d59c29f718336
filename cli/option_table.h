// Every option of zelvora-cli, once: its names, its argument, its help line
// in English and in Turkish, and the modes it belongs to. The parser, --help,
// the usage lines and the man pages' SYNOPSIS and OPTIONS all read this
// table; its texts do not pass through the message catalog.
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

// One text of a row in both languages, native text as every literal.
struct OptionText {
  const char* english;  // nullptr for no text
  const char* turkish;
};

struct CliOption {
  const char* longName;  // without its "--"
  char shortName;
  OptionText argument;  // the argument's name; none when the option takes none
  OptionText help;      // "\n" starts a continuation line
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

// The name of the folder argument, in English; the catalog translates it.
extern const char* const kFolderArgument;

bool TakesArgument(const CliOption& option);

// The option's argument name and help line in the message language.
std::string ArgumentName(const CliOption& option);
std::string HelpLine(const CliOption& option);

// "--name" or "--name ARGUMENT", as the usage lines show an option, and
// "-n, --name ARGUMENT", as the help does; in the message language.
std::string LongForm(const CliOption& option);
std::string HelpTag(const CliOption& option);

// The usage lines, each beginning with the program's name: the writing run,
// the stripping run, and the options that run nothing.
std::vector<std::string> UsageLines();
