// zelvora-cli's command line from its table of options: what the options
// set, the refusals, which name what the user wrote, and the texts of the
// rows in both languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_options.h"
#include "message_catalog.h"
#include "messages.h"
#include "option_table.h"
#include "turkish_catalog.h"

namespace {

// ParseCliOptions gets the whole argument list with the program's name first, so a test lists only
// what follows that name.
CliOptions Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "zelvora-cli");
  return ParseCliOptions(arguments);
}

TEST(CliOptions, EachOptionSetsItsOwnField) {
  // Behind "--" a leading dash no longer marks an option, so "-klasör" counts as a second folder
  // beside "Arsiv" and the line is refused.
  const CliOptions given =
      Parse({"-c", "yorum", "--keep-date", "-n", "--rep", "Arsiv", "--", "-klasör"});
  EXPECT_EQ(given.error, "exactly one FOLDER must be given");
  // "--rep" is enough for --replace, since no other long option begins that way; a prefix shared
  // by two options is refused as ambiguous.
  const CliOptions options = Parse({"-c", "yorum", "--keep-date", "-n", "--rep", "Arsiv"});
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.commentText, "yorum");
  EXPECT_TRUE(options.keepDate && options.dryRun && options.replace);
  EXPECT_FALSE(options.strip || options.help || options.version);
  EXPECT_EQ(options.folder, "Arsiv");

  // Options may also follow the folder, and the folder keeps its closing slash as typed.
  const CliOptions strip = Parse({"Arsiv/", "--strip", "-k"});
  EXPECT_EQ(strip.error, "");
  EXPECT_TRUE(strip.strip && strip.keepDate);
  EXPECT_EQ(strip.folder, "Arsiv/");

  // Here "-" is the value of --comment-file and is kept as it stands. The "--" lets a folder's
  // name begin with a dash.
  const CliOptions file = Parse({"--comment-file=-", "--", "-Arsiv"});
  EXPECT_EQ(file.error, "");
  EXPECT_EQ(file.commentFile, "-");
  EXPECT_EQ(file.folder, "-Arsiv");
}

TEST(CliOptions, ARefusalNamesWhatTheUserWroteInTheUsersLanguage) {
  MessageCatalog turkish;
  ASSERT_TRUE(turkish.Load(TurkishCatalogOfTheBuild()));
  // Each refusal is traced to the part at fault: in "-rx" the r is accepted and only -x is named,
  // and "--bilinmeyen=1" is named without its value. An empty comment still counts as given, so
  // "-s -c ''" is refused like any other pair of --strip and --comment.
  const struct {
    std::vector<std::string> arguments;
    const char* english;
    const char* turkish;
  } kCases[] = {
      {{}, "exactly one FOLDER must be given", "tek bir KLASÖR verilmeli"},
      {{"A", "B"}, "exactly one FOLDER must be given", "tek bir KLASÖR verilmeli"},
      {{"--bilinmeyen", "A"}, "unknown option: --bilinmeyen", "tanınmayan seçenek: --bilinmeyen"},
      {{"--bilinmeyen=1", "A"}, "unknown option: --bilinmeyen", "tanınmayan seçenek: --bilinmeyen"},
      {{"-rx", "A"}, "unknown option: -x", "tanınmayan seçenek: -x"},
      {{"--comm=a", "A"},
       "ambiguous option: --comm (--comment, --comment-file)",
       "belirsiz seçenek: --comm (--comment, --comment-file)"},
      {{"--replace=evet", "A"}, "--replace takes no argument", "--replace değer almaz"},
      {{"--comment"}, "--comment needs an argument: TEXT", "--comment bir değer ister: METİN"},
      {{"-f"}, "--comment-file needs an argument: FILE", "--comment-file bir değer ister: DOSYA"},
      {{"-c", "a", "--comment-file", "f", "A"},
       "--comment and --comment-file cannot be given together",
       "--comment ve --comment-file birlikte verilemez"},
      {{"--replace", "--strip", "A"},
       "--strip and --replace cannot be given together",
       "--strip ve --replace birlikte verilemez"},
      {{"-s", "-c", "", "A"},
       "--strip and --comment cannot be given together",
       "--strip ve --comment birlikte verilemez"},
  };
  // A null catalog gives the English texts, so each case runs once in each language.
  const MessageCatalog* const kLanguages[] = {nullptr, &turkish};
  for (const MessageCatalog* catalog : kLanguages) {
    UseMessageCatalog(catalog);
    for (const auto& c : kCases) {
      const std::string expected = catalog != nullptr ? c.turkish : c.english;
      EXPECT_EQ(Parse(c.arguments).error, expected);
    }
  }
  // The catalog in use is shared by the whole program and this one is a local of the test: it must
  // be taken out of use before it goes away, and later tests expect English.
  UseMessageCatalog(nullptr);
}

TEST(CliOptions, HelpAndVersionGoBeforeTheRulesOfTheModes) {
  for (const char* alone : {"--help", "-V"}) {
    // Without the last argument this line would be refused, because --strip and --replace exclude
    // each other.
    const CliOptions options = Parse({"--strip", "--replace", alone});
    EXPECT_EQ(options.error, "") << alone;
    // The loop gives one of the two options at a time, so either flag will do.
    EXPECT_TRUE(options.help || options.version) << alone;
  }
}

// Each row carries its texts in both languages: a help line, and an
// argument name in both or in neither.
TEST(CliOptionTable, EveryRowHasItsTextsInBothLanguages) {
  for (const CliOption& option : CliOptionTable()) {
    SCOPED_TRACE(option.longName);
    // EXPECT_STRNE takes a null pointer as different from an empty text, so a missing text has to
    // be caught before the checks below.
    ASSERT_NE(option.help.english, nullptr);
    ASSERT_NE(option.help.turkish, nullptr);
    EXPECT_STRNE(option.help.english, "");
    EXPECT_STRNE(option.help.turkish, "");
    EXPECT_EQ(option.argument.english == nullptr, option.argument.turkish == nullptr);
    // An option has a place for its value exactly when it names an argument; a plain switch has
    // neither.
    EXPECT_EQ(option.argument.english == nullptr, option.value == nullptr);
  }
}

// The help shows each option's own texts in the language of the catalog in
// use, and Turkish only with a Turkish one.
TEST(CliOptionTable, TheHelpShowsTheRowsInTheMessageLanguage) {
  MessageCatalog turkish;
  ASSERT_TRUE(turkish.Load(TurkishCatalogOfTheBuild()));
  // In both rows the help text begins at column 28, though DOSYA is a letter longer than FILE: the
  // gap shrinks from three spaces to two. The continuation lines are indented by the same 28.
  const struct {
    const MessageCatalog* catalog;
    bool turkish;
    const char* option;
    const char* usage;
  } kCases[] = {
      {nullptr, false,
       "  -f, --comment-file FILE   reads the comment from a UTF-8 file;\n"
       "                            \"-\" reads it from the standard input\n",
       "[--comment TEXT | --comment-file FILE] FOLDER"},
      {&turkish, true,
       "  -f, --comment-file DOSYA  yorumu UTF-8 bir dosyadan okur; \"-\" yorumu\n"
       "                            standart girdiden okur\n",
       "[--comment METİN | --comment-file DOSYA] KLASÖR"},
  };
  for (const auto& c : kCases) {
    UseMessageCatalog(c.catalog);
    EXPECT_EQ(MessagesInTurkish(), c.turkish);
    const std::string help = CliHelp();
    EXPECT_NE(help.find(c.option), std::string::npos) << help;
    EXPECT_NE(CliUsage().find(c.usage), std::string::npos) << CliUsage();
  }
  // Back to English before the local catalog is destroyed.
  UseMessageCatalog(nullptr);
}

}  // namespace
