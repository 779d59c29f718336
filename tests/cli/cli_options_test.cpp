// zelvora-cli's command line from its table of options: what the options
// set, and the refusals, which name what the user wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_options.h"
#include "message_catalog.h"
#include "messages.h"
#include "turkish_catalog.h"

namespace {

CliOptions Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "zelvora-cli");
  return ParseCliOptions(arguments);
}

TEST(CliOptions, EachOptionSetsItsOwnField) {
  const CliOptions given =
      Parse({"-c", "yorum", "--keep-date", "-n", "--rep", "Arsiv", "--", "-klasör"});
  EXPECT_EQ(given.error, "exactly one FOLDER must be given");
  const CliOptions options = Parse({"-c", "yorum", "--keep-date", "-n", "--rep", "Arsiv"});
  EXPECT_EQ(options.error, "");
  EXPECT_EQ(options.commentText, "yorum");
  EXPECT_TRUE(options.keepDate && options.dryRun && options.replace);
  EXPECT_FALSE(options.strip || options.help || options.version);
  EXPECT_EQ(options.folder, "Arsiv");

  const CliOptions strip = Parse({"Arsiv/", "--strip", "-k"});
  EXPECT_EQ(strip.error, "");
  EXPECT_TRUE(strip.strip && strip.keepDate);
  EXPECT_EQ(strip.folder, "Arsiv/");

  const CliOptions file = Parse({"--comment-file=-", "--", "-Arsiv"});
  EXPECT_EQ(file.error, "");
  EXPECT_EQ(file.commentFile, "-");
  EXPECT_EQ(file.folder, "-Arsiv");
}

TEST(CliOptions, ARefusalNamesWhatTheUserWroteInTheUsersLanguage) {
  MessageCatalog turkish;
  ASSERT_TRUE(turkish.Load(TurkishCatalogOfTheBuild()));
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
  const MessageCatalog* const kLanguages[] = {nullptr, &turkish};
  for (const MessageCatalog* catalog : kLanguages) {
    UseMessageCatalog(catalog);
    for (const auto& c : kCases) {
      const std::string expected = catalog != nullptr ? c.turkish : c.english;
      EXPECT_EQ(Parse(c.arguments).error, expected);
    }
  }
  UseMessageCatalog(nullptr);
}

TEST(CliOptions, HelpAndVersionGoBeforeTheRulesOfTheModes) {
  for (const char* alone : {"--help", "-V"}) {
    const CliOptions options = Parse({"--strip", "--replace", alone});
    EXPECT_EQ(options.error, "") << alone;
    EXPECT_TRUE(options.help || options.version) << alone;
  }
}

}  // namespace
