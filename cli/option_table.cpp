/*
 * Holds the option table and builds from it the texts that show the options to the user. LongForm
 * is the common piece: HelpTag puts the short name in front of it, and RunLine and AloneLine join
 * it into usage lines. An option's mode decides which of those lines it appears on, and its group
 * decides whether it shares brackets with others. The language is looked up at each call, so it
 * must be chosen before these texts are built.
 */
#include "option_table.h"

#include "cli_options.h"
#include "messages.h"

// Stays English here, as this is set before a language can be chosen; RunLine passes it to Tr when
// it builds a line.
const char* const kFolderArgument = TrLater("FOLDER");

// Built at the first call and kept until the program ends, so the pointers that FindShortOption
// gives into it stay valid. The rows hold both languages side by side, and their order is the
// order of the options within each part of a usage line.
const std::vector<CliOption>& CliOptionTable() {
  static const std::vector<CliOption> kTable = {
      {"comment",
       'c',
       {"TEXT", "METİN"},
       {"the comment's text (UTF-8)", "yorum metni (UTF-8)"},
       OptionMode::Writing,
       kCommentSource,
       nullptr,
       &CliOptions::commentText},
      {"comment-file",
       'f',
       {"FILE", "DOSYA"},
       {"reads the comment from a UTF-8 file;\n"
        "\"-\" reads it from the standard input",
        "yorumu UTF-8 bir dosyadan okur; \"-\" yorumu\n"
        "standart girdiden okur"},
       OptionMode::Writing,
       kCommentSource,
       nullptr,
       &CliOptions::commentFile},
      {"replace",
       'r',
       {},
       {"an archive's comment gives way to the new one;\n"
        "an archive padded with zero bytes gets the\n"
        "comment in place of the padding",
        "yorumu olan arşivin yorumu da yenisiyle\n"
        "değiştirilir; sonu sıfır baytlarla doldurulmuş\n"
        "arşivde dolgunun yerine yorum yazılır"},
       OptionMode::Writing,
       0,
       &CliOptions::replace,
       nullptr},
      {"strip",
       's',
       {},
       {"removes the comment of every ZIP archive\n"
        "(no comment is given)",
        "her ZIP arşivinin yorumunu siler (yorum\n"
        "verilmez)"},
       OptionMode::Strip,
       0,
       &CliOptions::strip,
       nullptr},
      {"keep-date",
       'k',
       {},
       {"the new archive keeps the old one's\n"
        "modification time",
        "yeni arşiv eskisinin değiştirilme tarihini\n"
        "korur"},
       OptionMode::Any,
       0,
       &CliOptions::keepDate,
       nullptr},
      {"dry-run",
       'n',
       {},
       {"touches nothing; gives the Report and the exit\n"
        "status of the real run",
        "hiçbir şeye dokunmaz; gerçek çalışmanın\n"
        "raporunu ve çıkış durumunu verir"},
       OptionMode::Any,
       0,
       &CliOptions::dryRun,
       nullptr},
      {"help",
       'h',
       {},
       {"shows this help", "bu yardımı gösterir"},
       OptionMode::Alone,
       0,
       &CliOptions::help,
       nullptr},
      {"version",
       'V',
       {},
       {"shows the version", "sürümü gösterir"},
       OptionMode::Alone,
       0,
       &CliOptions::version,
       nullptr},
  };
  return kTable;
}

bool TakesArgument(const CliOption& option) { return option.argument.english != nullptr; }

// Call it only when TakesArgument is true: a row with {} for its argument has null texts, and a
// std::string must not be made from null.
std::string ArgumentName(const CliOption& option) {
  return InMessageLanguage(option.argument.english, option.argument.turkish);
}

std::string HelpLine(const CliOption& option) {
  return InMessageLanguage(option.help.english, option.help.turkish);
}

std::string LongForm(const CliOption& option) {
  std::string form = std::string("--") + option.longName;
  if (TakesArgument(option)) form += " " + ArgumentName(option);
  return form;
}

std::string HelpTag(const CliOption& option) {
  return std::string("-") + option.shortName + ", " + LongForm(option);
}

const CliOption* FindShortOption(int shortName) {
  for (const CliOption& option : CliOptionTable()) {
    if (option.shortName == shortName) return &option;
  }
  return nullptr;
}

namespace {

bool Contains(const std::vector<int>& values, int value) {
  for (int v : values) {
    if (v == value) return true;
  }
  return false;
}

// Any covers the writing and the stripping run but not Alone: --keep-date appears on both run
// lines, --help on neither.
bool BelongsTo(const CliOption& option, OptionMode line) {
  if (line == OptionMode::Alone) return option.mode == OptionMode::Alone;
  return option.mode == OptionMode::Any || option.mode == line;
}

// The options of one line: the line's own mode option first, then the
// optional switches, then the optional options with an argument, those of
// one group as alternatives in one pair of brackets, then the folder.
std::string RunLine(OptionMode line) {
  const auto& table = CliOptionTable();
  std::string text = "zelvora-cli";
  for (const CliOption& option : table) {
    if (line == OptionMode::Strip && option.mode == OptionMode::Strip)
      text += " " + LongForm(option);
  }
  for (const CliOption& option : table) {
    // The Strip option already stands on the line without brackets, as it is what makes the run a
    // stripping one, so it is passed over here.
    if (BelongsTo(option, line) && option.mode != OptionMode::Strip && !TakesArgument(option)) {
      text += " [" + LongForm(option) + "]";
    }
  }
  std::vector<int> groupsDone;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const CliOption& option = table[i];
    if (!BelongsTo(option, line) || !TakesArgument(option)) continue;
    // The first member of a group writes the whole group, so the later ones are skipped. In
    // English, group 1 gives "[--comment TEXT | --comment-file FILE]" when "comment" is reached,
    // and nothing more at "comment-file".
    if (option.group != 0 && Contains(groupsDone, option.group)) continue;
    std::string alternatives = LongForm(option);
    // Group 0 means no group, so the search does not run for it; otherwise unrelated options would
    // be shown as alternatives.
    for (std::size_t j = i + 1; option.group != 0 && j < table.size(); ++j) {
      if (table[j].group == option.group && BelongsTo(table[j], line)) {
        alternatives += " | " + LongForm(table[j]);
      }
    }
    if (option.group != 0) groupsDone.push_back(option.group);
    text += " [" + alternatives + "]";
  }
  // In English the stripping run ends up as "zelvora-cli --strip [--keep-date] [--dry-run]
  // FOLDER"; no option with an argument belongs to it.
  return text + " " + Tr(kFolderArgument);
}

std::string AloneLine() {
  std::string text = "zelvora-cli";
  // A space goes before the first option and a bar before the later ones, which gives "zelvora-cli
  // --help | --version".
  const char* separator = " ";
  for (const CliOption& option : CliOptionTable()) {
    if (option.mode != OptionMode::Alone) continue;
    text += separator + LongForm(option);
    separator = " | ";
  }
  return text;
}

}  // namespace

std::vector<std::string> UsageLines() {
  return {RunLine(OptionMode::Writing), RunLine(OptionMode::Strip), AloneLine()};
}
