// AddZipComment in each mode over one file of random contents and size, with
// a random comment, judged by two oracles.
//
// Adding: the file afterwards is the input unchanged, or the input with its
// last two bytes set to the comment's length followed by the comment, and
// the latter exactly when the file ends in an end of central directory
// record without a comment, that record is the one the end record locator
// takes for the archive's, the comment fits the 16-bit length, and the
// result reads alike in every reader.
//
// Every mode, judged without the locator, as the common readers see an
// archive (Info-ZIP's unzip and Python's zipfile take the last signature of
// an end record in the file): the result is the input unchanged, or the
// input up to the comment length field of the record that the readers take,
// followed by the new ending (the comment with --replace, none with
// --strip). Then the readers take the same record afterwards, at the same
// place, with the new comment, so they list the same entries as before; the
// count and the Report line match what changed.
//
// An input describes a case compactly, so that sizes around the copy's block
// edges need no large inputs:
//   byte 0  bits 0-1: whole blocks of filler in front (0 to 3)
//           bit 2: the comment is 65536 bytes longer than bytes 2-3 say
//           bit 4: no filler at all, the file is the tail alone
//           bits 5-6: the mode: 1 --replace, 2 --strip, else adding
//   byte 1  signed correction of the filled size (-128 to 127)
//   byte 2-3 the comment's length, little-endian
//   byte 4  how many of the following bytes make the comment's pattern
//   byte 5  the filler byte
//   then the comment's pattern, then the file's tail.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive_outcomes.h"
#include "program_values.h"
#include "report_lines.h"
#include "run_modes.h"
#include "run_window.h"
#include "zip_comment_writer.h"
#include "zip_end_record.h"

namespace {

constexpr std::size_t kBlock = 131072;
constexpr std::size_t kEndRecord = 22;
constexpr std::size_t kHeader = 6;

struct Case {
  std::string file;
  std::string comment;
  CommentMode mode = CommentMode::AddWhereNone;
};

CommentMode ModeOf(std::uint8_t flags) {
  switch ((flags >> 5) & 0x03) {
    case 1:
      return CommentMode::Replace;
    case 2:
      return CommentMode::Strip;
    default:
      return CommentMode::AddWhereNone;
  }
}

class QuietWindow : public RunWindow {
 public:
  std::string StartButtonCaption() const override { return "Dur"; }
  void SetStartButtonCaption(const std::string&) override {}
  void SetRunControlsEnabled(bool) override {}
  std::string CommentBoxText() const override { return {}; }
  std::string PathCaption() const override { return {}; }
  void SetPathCaption(const std::string&) override {}
  void ClearReport() override {}
  void AppendReportLine(const std::string& line) override { lines.push_back(line); }
  void ProcessPendingMessages() override {}

  std::vector<std::string> lines;
};

// A scratch folder of its own, with the temporary folder inside it.
struct Scratch {
  std::string base;
  std::string temp;
  std::string archive;

  Scratch() {
    const char* shm = "/dev/shm";
    const char* parent = ::access(shm, W_OK) == 0 ? shm : std::getenv("TMPDIR");
    std::string pattern = std::string(parent != nullptr ? parent : "/tmp") + "/zelvora-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Die("no scratch folder");
    base = pattern;
    temp = base + "/tmp";
    archive = base + "/case.zip";
    if (::mkdir(temp.c_str(), 0700) != 0) Die("no temporary folder");
    ::setenv("TMPDIR", temp.c_str(), 1);
  }

  ~Scratch() {
    ::unlink(archive.c_str());
    ::rmdir(temp.c_str());
    ::rmdir(base.c_str());
  }

  [[noreturn]] static void Die(const char* why) {
    std::fprintf(stderr, "zip comment fuzz: %s\n", why);
    std::abort();
  }
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

Case DecodeCase(const std::uint8_t* data, std::size_t size) {
  std::uint8_t header[kHeader] = {};
  std::memcpy(header, data, size < kHeader ? size : kHeader);
  const std::size_t used = size < kHeader ? size : kHeader;
  data += used;
  size -= used;

  std::size_t commentLength = header[2] | (header[3] << 8);
  if (header[0] & 0x04) commentLength += 65536;
  const std::size_t patternLength = header[4] < size ? header[4] : size;
  Case result;
  result.mode = ModeOf(header[0]);
  result.comment.resize(commentLength);
  for (std::size_t i = 0; i < commentLength; ++i) {
    result.comment[i] = patternLength > 0 ? static_cast<char>(data[i % patternLength]) : 'C';
  }
  data += patternLength;
  size -= patternLength;

  const std::string tail(reinterpret_cast<const char*>(data), size);
  const long filled =
      static_cast<long>((header[0] & 0x03) * kBlock) + static_cast<int8_t>(header[1]);
  const bool noFiller = (header[0] & 0x10) != 0;
  const std::size_t filler =
      noFiller || filled <= static_cast<long>(tail.size()) ? 0 : filled - tail.size();
  result.file.assign(filler, static_cast<char>(header[5]));
  result.file += tail;
  return result;
}

bool EndsInRecordWithoutComment(const std::string& file) {
  if (file.size() < kEndRecord) return false;
  return file.compare(file.size() - kEndRecord, 4, "PK\x05\x06", 4) == 0 &&
         file[file.size() - 2] == '\0' && file[file.size() - 1] == '\0';
}

bool LocatedAtTheEnd(const std::string& file) {
  const ZipEndRecord record = LocateZipEndRecord(
      file.size(), [&file](std::uint64_t offset, std::uint32_t count, unsigned char* into) {
        if (offset > file.size() || count > file.size() - offset) return false;
        file.copy(reinterpret_cast<char*>(into), count, offset);
        return true;
      });
  return record.found && record.offset + kEndRecord == file.size();
}

// Where the common readers take the end record to begin: the last
// signature of one in the file; npos when there is none with room for its
// fixed fields.
std::size_t ReadersRecord(const std::string& file) {
  const std::size_t at = file.rfind("PK\x05\x06");
  if (at == std::string::npos || file.size() - at < kEndRecord) return std::string::npos;
  return at;
}

std::size_t CommentLengthAt(const std::string& file, std::size_t record) {
  return static_cast<unsigned char>(file[record + 20]) |
         (static_cast<unsigned char>(file[record + 21]) << 8);
}

std::string NewEnding(const std::string& comment) {
  std::string ending;
  ending += static_cast<char>(comment.size() & 0xFF);
  ending += static_cast<char>(comment.size() >> 8);
  return ending + comment;
}

// The readers' judgement of a changed file: built from the input at the
// record they take, and taken by them at the same place afterwards, with
// the new comment to the end of the file.
bool ReadersSeeOnlyTheNewComment(const std::string& input, const std::string& output,
                                 const std::string& comment) {
  const std::size_t before = ReadersRecord(input);
  if (before == std::string::npos) return false;
  if (output != input.substr(0, before + kEndRecord - 2) + NewEnding(comment)) return false;
  return ReadersRecord(output) == before && CommentLengthAt(output, before) == comment.size();
}

std::string Expected(const Case& c, bool& stamped) {
  stamped =
      EndsInRecordWithoutComment(c.file) && LocatedAtTheEnd(c.file) && c.comment.size() <= 65535;
  if (!stamped) return c.file;
  std::string result = c.file.substr(0, c.file.size() - 2) + NewEnding(c.comment);
  stamped = ReadersRecord(result) == c.file.size() - kEndRecord;
  return stamped ? result : c.file;
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) Scratch::Die("cannot write the case");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t EntriesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) Scratch::Die("temporary folder gone");
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  ::closedir(dir);
  return count;
}

void Check(bool holds, const char* what, const Case& c) {
  if (holds) return;
  std::fprintf(stderr, "zip comment fuzz: %s (mode %d, file of %zu bytes, comment of %zu bytes)\n",
               what, static_cast<int>(c.mode), c.file.size(), c.comment.size());
  std::abort();
}

// Adding keeps its exact rule, which the locator decides.
// One line that names the archive as failed, whatever the cause it gives.
bool IsOneFailureLine(const std::vector<std::string>& lines, const std::string& archive) {
  const std::string named = archive + kFailedMark;
  return lines.size() == 1 && lines[0].compare(0, named.size(), named) == 0;
}

void CheckAdding(const Case& c, const Scratch& scratch, const QuietWindow& window) {
  bool stamped = false;
  const std::string expected = Expected(c, stamped);
  Check(ReadFile(scratch.archive) == expected, "the file is neither unchanged nor stamped", c);
  Check(RunCounters.CommentedCount == (stamped ? 1 : 0), "wrong commented count", c);
  Check(stamped ? window.lines.empty() : IsOneFailureLine(window.lines, scratch.archive),
        "wrong Report lines", c);
}

// Replacing and stripping, judged by the readers' view alone. A new comment
// equal to the old one leaves the bytes as they were and still counts.
void CheckReplacingOrStripping(const Case& c, const Scratch& scratch, const QuietWindow& window) {
  const std::string output = ReadFile(scratch.archive);
  const bool strip = c.mode == CommentMode::Strip;
  const std::string comment = strip ? std::string() : c.comment;
  const bool rewritten = ReadersSeeOnlyTheNewComment(c.file, output, comment);
  Check(output == c.file || rewritten, "the readers see more than a new comment", c);
  const std::int32_t counted = strip ? OutcomeCounters.StrippedCount : RunCounters.CommentedCount;
  Check(counted == 0 || (counted == 1 && rewritten), "wrong count", c);
  Check(counted == 1 || output == c.file, "changed but not counted", c);
  const std::size_t record = ReadersRecord(c.file);
  const bool nothingToStrip = strip && OutcomeCounters.NothingToStripCount == 1;
  Check(!nothingToStrip ||
            (counted == 0 && output == c.file && record != std::string::npos &&
             record + kEndRecord == c.file.size() && CommentLengthAt(c.file, record) == 0),
        "nothing to strip where the readers see a comment", c);
  const bool quiet = counted == 1 || nothingToStrip;
  Check(quiet ? window.lines.empty() : IsOneFailureLine(window.lines, scratch.archive),
        "wrong Report lines", c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Scratch& scratch = TheScratch();
  const Case c = DecodeCase(data, size);
  WriteFile(scratch.archive, c.file);

  QuietWindow window;
  RunCounters = TRunCounters{};
  OutcomeCounters = TOutcomeCounters{};
  RunModes = TRunModes{};
  RunModes.comment = c.mode;
  const std::int32_t result = AddZipComment(scratch.archive, c.comment, window);
  RunModes = TRunModes{};

  Check(result == 0, "the writer failed", c);
  if (c.mode == CommentMode::AddWhereNone) {
    CheckAdding(c, scratch, window);
  } else {
    CheckReplacingOrStripping(c, scratch, window);
  }
  Check(EntriesIn(scratch.temp) == 0, "a temporary file was left", c);
  return 0;
}
