#include "cli_options.h"

#include <getopt.h>

#include "messages.h"
#include "option_table.h"

namespace {

// getopt keeps its position in globals; setting optind to 0 makes the next
// parse start afresh, both in glibc and in mingw-w64.
void ResetGetopt() {
  optind = 0;
  opterr = 0;
}

std::vector<option> LongOptions() {
  std::vector<option> options;
  for (const CliOption& entry : CliOptionTable()) {
    options.push_back({entry.longName, TakesArgument(entry) ? required_argument : no_argument,
                       nullptr, entry.shortName});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

std::string ShortOptions() {
  std::string letters = ":";  // a missing argument is told apart from an unknown option
  for (const CliOption& entry : CliOptionTable()) {
    letters += entry.shortName;
    if (TakesArgument(entry)) letters += ':';
  }
  return letters;
}

// The long options that begin with `prefix`, as "--a, --b".
std::string LongNamesBeginningWith(const std::string& prefix) {
  std::string names;
  for (const CliOption& entry : CliOptionTable()) {
    const std::string name = std::string("--") + entry.longName;
    if (name.rfind(prefix, 0) == 0) names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

// The message for what getopt refused: the option as the user wrote it.
std::string Refusal(int code, const std::string& written) {
  const CliOption* known = FindShortOption(optopt);
  const std::string longName = written.substr(0, written.find('='));
  // mingw-w64 also answers ':' for an argument given to an option that takes none.
  if (code == ':' && known != nullptr && TakesArgument(*known)) {
    return Fill(Tr("%s needs an argument: %s"),
                {std::string("--") + known->longName, ArgumentName(*known)});
  }
  if (known != nullptr && written.rfind("--", 0) == 0) {
    return Fill(Tr("%s takes no argument"), {longName});
  }
  if (optopt != 0 && known == nullptr) {
    return Fill(Tr("unknown option: %s"), {std::string("-") + static_cast<char>(optopt)});
  }
  const std::string candidates = LongNamesBeginningWith(longName);
  if (longName.rfind("--", 0) == 0 && candidates.find(',') != std::string::npos) {
    return Fill(Tr("ambiguous option: %s (%s)"), {longName, candidates});
  }
  return Fill(Tr("unknown option: %s"), {longName});
}

// The rules of the table: one option of each group, and no writing option
// in a run that strips.
std::string BrokenRule(const std::vector<bool>& given) {
  const auto& table = CliOptionTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = 0; j < table.size() && given[i]; ++j) {
      if (!given[j] || i == j) continue;
      const bool sameGroup = j > i && table[i].group != 0 && table[i].group == table[j].group;
      const bool stripsAndWrites =
          table[i].mode == OptionMode::Strip && table[j].mode == OptionMode::Writing;
      if (sameGroup || stripsAndWrites) {
        return Fill(Tr("%s and %s cannot be given together"),
                    {std::string("--") + table[i].longName, std::string("--") + table[j].longName});
      }
    }
  }
  return {};
}

void Take(const CliOption& entry, CliOptions& options) {
  if (entry.flag != nullptr) options.*entry.flag = true;
  if (entry.value != nullptr) options.*entry.value = optarg;
}

}  // namespace

CliOptions ParseCliOptions(const std::vector<std::string>& arguments) {
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const auto& table = CliOptionTable();
  const std::vector<option> longOptions = LongOptions();
  const std::string shortOptions = ShortOptions();
  std::vector<bool> given(table.size(), false);
  CliOptions options;
  ResetGetopt();
  const int argc = static_cast<int>(copies.size());
  int code;
  while ((code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(),
                             nullptr)) != -1) {
    const CliOption* entry = FindShortOption(code);
    if (code == '?' || code == ':' || entry == nullptr) {
      const int at = optind > 0 && optind <= argc ? optind - 1 : 0;
      options.error = Refusal(code, argv[static_cast<std::size_t>(at)]);
      return options;
    }
    given[static_cast<std::size_t>(entry - table.data())] = true;
    Take(*entry, options);
  }
  if (options.help || options.version) return options;
  options.error = BrokenRule(given);
  if (!options.error.empty()) return options;
  if (argc - optind != 1) {
    options.error = Fill(Tr("exactly one %s must be given"), {Tr(kFolderArgument)});
  } else {
    // getopt has moved the operands behind the options in argv, not in copies.
    options.folder = argv[static_cast<std::size_t>(optind)];
  }
  return options;
}
