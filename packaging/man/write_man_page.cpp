// Writes a man page of zelvora-cli from its source: the hand-written page
// with its SYNOPSIS and OPTIONS made from the option table, in the language
// of the catalog given (English without one).
//   write_man_page TEMPLATE PAGE [CATALOG.mo]
//
// In the source, the line "@SYNOPSIS@" becomes the usage lines and the line
// "@OPTIONS@" one entry for each option, in the table's order: its tag and
// its help line. A block that begins with the line "@DETAILS name@" and
// runs up to the next such line or the line "@END@" follows the help line
// of the option --name as a paragraph of its own.
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "message_catalog.h"
#include "messages.h"
#include "option_table.h"

namespace {

// Text as troff shows it literally: a minus sign for "-", a straight
// apostrophe, and no control character at the start of a line.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '-') {
      out += "\\-";
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '\'') {
      out += "\\(aq";
    } else {
      out += c;
    }
  }
  if (!out.empty() && out[0] == '.') out.insert(0, "\\&");
  return out;
}

// A word that troff never hyphenates, as an option's name.
std::string Unbroken(const std::string& shown) { return "\\%" + shown; }

// A line of a help text, its options unbroken.
std::string HelpTextLine(const std::string& line) {
  std::istringstream words(line);
  std::string word, out;
  while (words >> word) {
    out += (out.empty() ? "" : " ") + (word[0] == '-' ? Unbroken(Escaped(word)) : Escaped(word));
  }
  return out;
}

std::string Bold(const std::string& text) { return "\\fB" + Escaped(text) + "\\fR"; }
std::string Italic(const std::string& text) { return "\\fI" + Escaped(text) + "\\fR"; }

// A word of a usage line: options bold, argument names italic, the
// brackets and bars roman.
std::string SynopsisWord(const std::string& word) {
  const std::size_t begin = word.find_first_not_of('[');
  const std::size_t end = word.find_last_not_of(']') + 1;
  const std::string core = word.substr(begin, end - begin);
  const std::string shown = core == "|"                ? core
                            : core.rfind("--", 0) == 0 ? Bold(core)
                                                       : Italic(core);
  return Unbroken(word.substr(0, begin) + shown + word.substr(end));
}

// The usage lines; a bracket stays whole on one line, as in the help.
std::string Synopsis() {
  std::string out;
  for (const std::string& line : UsageLines()) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    out += ".SY " + Escaped(word) + "\n";
    std::string rest;
    int depth = 0;
    while (words >> word) {
      if (!rest.empty()) rest += depth > 0 ? "\\~" : " ";
      for (char c : word) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
      rest += SynopsisWord(word);
    }
    out += rest + "\n.YS\n";
  }
  return out;
}

std::string Tag(const CliOption& option) {
  const std::string argument = TakesArgument(option) ? " " + Italic(ArgumentName(option)) : "";
  return Unbroken(Bold(std::string("-") + option.shortName)) + argument + ", " +
         Unbroken(Bold(std::string("--") + option.longName)) + argument;
}

std::string Options(const std::map<std::string, std::string>& details) {
  std::string out;
  for (const CliOption& option : CliOptionTable()) {
    out += ".TP\n" + Tag(option) + "\n";
    std::istringstream help(HelpLine(option));
    std::string line;
    while (std::getline(help, line)) out += HelpTextLine(line) + "\n";
    const auto found = details.find(option.longName);
    if (found != details.end()) out += ".IP\n" + found->second;
  }
  return out;
}

bool IsOption(const std::string& name) {
  for (const CliOption& option : CliOptionTable()) {
    if (name == option.longName) return true;
  }
  return false;
}

// The source without its details blocks, and the blocks by option name.
bool TakeDetails(std::istream& source, std::vector<std::string>& lines,
                 std::map<std::string, std::string>& details) {
  const std::string start = "@DETAILS ";
  std::string line;
  std::string* block = nullptr;
  while (std::getline(source, line)) {
    if (line.rfind(start, 0) == 0 && line.back() == '@') {
      const std::string name = line.substr(start.size(), line.size() - start.size() - 1);
      if (!IsOption(name) || details.count(name) != 0) {
        std::cerr << "write_man_page: details of no option or twice: --" << name << "\n";
        return false;
      }
      block = &details[name];
    } else if (line == "@END@") {
      block = nullptr;
    } else if (block != nullptr) {
      *block += line + "\n";
    } else {
      lines.push_back(line);
    }
  }
  return true;
}

int Write(const char* templatePath, const char* pagePath) {
  std::ifstream source(templatePath);
  if (!source) {
    std::cerr << "write_man_page: cannot read " << templatePath << "\n";
    return 1;
  }
  std::vector<std::string> lines;
  std::map<std::string, std::string> details;
  if (!TakeDetails(source, lines, details)) return 1;
  std::string page;
  int synopses = 0, optionLists = 0;
  for (const std::string& line : lines) {
    if (line == "@SYNOPSIS@") {
      page += Synopsis();
      ++synopses;
    } else if (line == "@OPTIONS@") {
      page += Options(details);
      ++optionLists;
    } else {
      page += line + "\n";
    }
  }
  if (synopses != 1 || optionLists != 1) {
    std::cerr << "write_man_page: " << templatePath << " needs @SYNOPSIS@ and @OPTIONS@ once\n";
    return 1;
  }
  std::ofstream out(pagePath, std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "write_man_page: cannot write " << pagePath << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: write_man_page TEMPLATE PAGE [CATALOG.mo]\n";
    return 64;
  }
  MessageCatalog catalog;
  if (argc == 4) {
    std::ifstream file(argv[3], std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!catalog.Load(bytes.str())) {
      std::cerr << "write_man_page: no message catalog: " << argv[3] << "\n";
      return 1;
    }
  }
  UseMessageCatalog(argc == 4 ? &catalog : nullptr);
  return Write(argv[1], argv[2]);
}
