// Both man pages of zelvora-cli against its table of options: the SYNOPSIS
// holds the usage lines, OPTIONS one entry per option in the table's order,
// each in the page's language.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "message_catalog.h"
#include "messages.h"
#include "option_table.h"
#include "scratch_folder.h"

namespace {

// The words of a line, one blank between them.
std::string Words(const std::string& line) {
  std::istringstream in(line);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

// The lines of one section of the page as man shows it, each as its words;
// with `tagsOnly` only the tags of its entries, the lines whose next line
// is indented further.
std::vector<std::string> Section(const std::string& page, const std::string& heading,
                                 bool tagsOnly) {
  std::istringstream in(page);
  std::vector<std::string> lines;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != ' ') {
      inside = line == heading;
    } else if (inside && !Words(line).empty()) {
      lines.push_back(line);
    }
  }
  std::vector<std::string> found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool tag = i + 1 < lines.size() && Indent(lines[i + 1]) > Indent(lines[i]);
    if (!tagsOnly || tag) found.push_back(Words(lines[i]));
  }
  return found;
}

// "-c TEXT, --comment TEXT" or "-r, --replace", as the pages write a tag.
std::string ManPageTag(const CliOption& option) {
  const std::string argument = option.argument != nullptr ? " " + Tr(option.argument) : "";
  return std::string("-") + option.shortName + argument + ", --" + option.longName + argument;
}

TEST(ManPages, ShowTheOptionsOfTheTableInTheirLanguage) {
  MessageCatalog turkish;
  ASSERT_TRUE(turkish.Load(ReadFileBytes(ZELVORA_TURKISH_CATALOG)));
  const struct {
    const char* page;
    const MessageCatalog* catalog;
    const char* synopsis;
    const char* options;
  } kPages[] = {
      {"packaging/man/zelvora-cli.1", nullptr, "SYNOPSIS", "OPTIONS"},
      {"packaging/man/tr/zelvora-cli.1", &turkish, "KULLANIM", "SEÇENEKLER"},
  };
  for (const auto& c : kPages) {
    SCOPED_TRACE(c.page);
    const CommandResult shown =
        RunCommand("LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l " +
                   ShellQuote(std::string(ZELVORA_SOURCE_DIR "/") + c.page) + " 2>/dev/null");
    ASSERT_EQ(shown.exitStatus, 0);
    UseMessageCatalog(c.catalog);
    EXPECT_EQ(Section(shown.output, c.synopsis, false), UsageLines());
    std::vector<std::string> tags;
    for (const CliOption& option : CliOptionTable()) tags.push_back(ManPageTag(option));
    EXPECT_EQ(Section(shown.output, c.options, true), tags);
  }
  UseMessageCatalog(nullptr);
}

}  // namespace
