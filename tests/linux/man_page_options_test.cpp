// zelvora-cli's man pages as the build writes and installs them, against its
// table of options: the SYNOPSIS holds the usage lines, OPTIONS one entry per
// option in the table's order with its help line, each in the page's
// language; and man and groff show both pages without a warning.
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

// The words of a text, one blank between them.
std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

// The paragraphs of one section of the page as man shows it, each as its
// lines.
std::vector<std::vector<std::string>> Paragraphs(const std::string& page,
                                                 const std::string& heading) {
  std::istringstream in(page);
  std::vector<std::vector<std::string>> paragraphs(1);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != ' ') {
      inside = line == heading;
    } else if (inside && Words(line).empty()) {
      if (!paragraphs.back().empty()) paragraphs.emplace_back();
    } else if (inside) {
      paragraphs.back().push_back(line);
    }
  }
  if (paragraphs.back().empty()) paragraphs.pop_back();
  return paragraphs;
}

// The lines of the section, each as its words.
std::vector<std::string> Lines(const std::string& page, const std::string& heading) {
  std::vector<std::string> lines;
  for (const auto& paragraph : Paragraphs(page, heading)) {
    for (const std::string& line : paragraph) lines.push_back(Words(line));
  }
  return lines;
}

// The entries of the section, the paragraphs whose tag stands out to the
// left of their text, as "TAG: TEXT".
std::vector<std::string> Entries(const std::string& page, const std::string& heading) {
  std::vector<std::string> entries;
  for (const auto& paragraph : Paragraphs(page, heading)) {
    if (paragraph.size() < 2 || Indent(paragraph[1]) <= Indent(paragraph[0])) continue;
    std::string text;
    for (std::size_t i = 1; i < paragraph.size(); ++i) text += paragraph[i] + " ";
    entries.push_back(Words(paragraph[0]) + ": " + Words(text));
  }
  return entries;
}

// "-c TEXT, --comment TEXT: the comment's text (UTF-8)", as a page shows an
// option's entry.
std::string Entry(const CliOption& option) {
  const std::string argument = TakesArgument(option) ? " " + ArgumentName(option) : "";
  return std::string("-") + option.shortName + argument + ", --" + option.longName + argument +
         ": " + Words(HelpLine(option));
}

struct Page {
  const char* path;  // below the build's folder of man pages
  bool turkish;
  const char* synopsis;
  const char* options;
};

const Page kPages[] = {
    {"zelvora-cli.1", false, "SYNOPSIS", "OPTIONS"},
    {"tr/zelvora-cli.1", true, "KULLANIM", "SEÇENEKLER"},
};

std::string PagePath(const Page& page) { return std::string(ZELVORA_MAN_PAGES "/") + page.path; }

TEST(ManPages, ShowTheOptionsOfTheTableInTheirLanguage) {
  MessageCatalog turkish;
  ASSERT_TRUE(turkish.Load(ReadFileBytes(ZELVORA_TURKISH_CATALOG)));
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.path);
    const CommandResult shown = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=1000 man -E UTF-8 -l " +
                                           ShellQuote(PagePath(page)) + " 2>/dev/null");
    ASSERT_EQ(shown.exitStatus, 0);
    UseMessageCatalog(page.turkish ? &turkish : nullptr);
    ASSERT_EQ(MessagesInTurkish(), page.turkish);
    EXPECT_EQ(Lines(shown.output, page.synopsis), UsageLines());
    std::vector<std::string> entries;
    for (const CliOption& option : CliOptionTable()) entries.push_back(Entry(option));
    EXPECT_EQ(Entries(shown.output, page.options), entries);
  }
  UseMessageCatalog(nullptr);
}

// Both formatters, at the width of a terminal: the page's own macros and
// escapes, and what man adds (preconv for the Turkish letters).
TEST(ManPages, ShowWithoutWarnings) {
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.path);
    const std::string path = ShellQuote(PagePath(page));
    const CommandResult groff =
        RunCommand("LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z " + path + " 2>&1");
    EXPECT_EQ(groff.exitStatus, 0);
    EXPECT_EQ(groff.output, "");
    const CommandResult man = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l " +
                                         path + " 2>&1 >/dev/null");
    EXPECT_EQ(man.exitStatus, 0);
    EXPECT_EQ(man.output, "");
  }
}

}  // namespace
