// The usage lines and the help text of zelvora-cli, made from its table of
// options.
#include <vector>

#include "cli_options.h"
#include "messages.h"
#include "option_table.h"

namespace {

// The widest a usage line may get, in characters; the options' help texts are not wrapped to it.
constexpr std::size_t kWidth = 79;
constexpr std::size_t kTagWidth = 28;

// Counts UTF-8 characters by leaving out continuation bytes (10xxxxxx): "Satır" has 6 bytes but
// counts as 5. Padding by size() would set translated text askew.
std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The words of a usage line, each with the blank in front of it; a bracket
// stays whole.
std::vector<std::string> Pieces(const std::string& line) {
  // "a [b c] d" gives "a", " [b c]" and " d", because the blank inside the bracket is met at depth
  // 1.
  std::vector<std::string> pieces;
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    depth += line[i] == '[' ? 1 : line[i] == ']' ? -1 : 0;
    // The test i > start keeps a blank at the very start of the line from making an empty piece.
    if (line[i] == ' ' && depth == 0 && i > start) {
      pieces.push_back(line.substr(start, i - start));
      start = i;
    }
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

// A usage line broken where it would pass the width; the lines after the
// first are indented to the text of the first.
std::string Wrapped(const std::string& line, const std::string& lead, std::size_t indent) {
  std::string out = lead;
  std::size_t column = Characters(lead);
  bool first = true;
  for (const std::string& piece : Pieces(line)) {
    // A line may fill column 79 exactly: at column 75 a piece of 4 characters stays and one of 5
    // moves down. The first piece never moves, so a piece that does begins with a blank, which
    // substr(1) drops.
    if (!first && column + Characters(piece) > kWidth) {
      out += "\n" + std::string(indent, ' ') + piece.substr(1);
      column = indent + Characters(piece) - 1;
    } else {
      out += piece;
      column += Characters(piece);
    }
    first = false;
  }
  return out + "\n";
}

std::string OptionLines() {
  std::string out;
  for (const CliOption& option : CliOptionTable()) {
    const std::string tag = "  " + HelpTag(option);
    const std::size_t used = Characters(tag);
    // A tag of 10 characters gets 18 blanks; one of 28 or more gets a single blank, so that it
    // never runs into its text.
    out += tag + std::string(used < kTagWidth ? kTagWidth - used : 1, ' ');
    for (char c : HelpLine(option)) {
      out += c;
      if (c == '\n') out += std::string(kTagWidth, ' ');
    }
    out += '\n';
  }
  return out;
}

}  // namespace

std::string CliUsage() {
  const std::string lead = Tr("Usage: ");
  // With the lead "Usage: " the indent is 7 + 12 = 19 characters.
  const std::size_t indent = Characters(lead) + std::string("zelvora-cli ").size();
  std::string out;
  bool first = true;
  for (const std::string& line : UsageLines()) {
    // Later usage lines get blanks as wide as the translated lead, so all of them start in the
    // same column.
    out += Wrapped(line, first ? lead : std::string(Characters(lead), ' '), indent);
    first = false;
  }
  return out;
}

std::string CliHelp() {
  return CliUsage() + "\n" +
         Tr("Adds the comment to every ZIP archive in FOLDER and in all of its\n"
            "subfolders whose name ends in \"zip\" and that has no comment yet.\n"
            "The Report goes to standard output.\n") +
         "\n" + OptionLines() + "\n" +
         Tr("Without a comment the comment is empty; every comment ends with a fixed\n"
            "trailer line. FOLDER itself is walked whatever its name; subfolders whose\n"
            "names begin with \".\" are passed over.\n"
            "Ctrl+C, SIGTERM or SIGHUP stop the run: the archives it has reached are\n"
            "finished and the summary is written.\n") +
         "\n" + Tr("Examples:\n") +
         "  zelvora-cli --comment \"Yedek 2024\" Arsiv/\n"
         "  zelvora-cli --replace --comment-file yorum.txt Arsiv/\n"
         "  printf 'Satır 1\\nSatır 2\\n' | zelvora-cli --comment-file - Arsiv/\n"
         "  zelvora-cli --strip --keep-date Arsiv/\n"
         "  zelvora-cli --dry-run --replace --comment \"Yeni yorum\" Arsiv/\n"
         "\n" +
         Tr("Exit status: 0 every zip file received the comment (with --strip: none\n"
            "has a comment left), 1 at least one file failed, 2 an I/O error ended the\n"
            "run, 3 the user stopped it, 64 bad usage.\n");
}
