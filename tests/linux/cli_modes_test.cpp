// zelvora-cli's --replace, --strip, --keep-date and --dry-run over archives
// of Info-ZIP zip, Python's zipfile (ZIP64 too), 7-Zip and bsdtar (padded),
// each checked afterwards by unzip -t, 7z t and zipfile's comment bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "archive_outcomes.h"
#include "cli_run.h"
#include "command.h"
#include "comment_text.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

namespace {

// The archives of the tree, by the writer that made them.
const char* const kMakeTree = R"(
set -e
cd "$1"
mkdir -p Arsiv/Alt girdi
head -c 30000 /dev/urandom | base64 >girdi/a.txt
cd girdi
zip -q ../Arsiv/infozip.zip a.txt
echo 'kendi yorumu' | zip -q -z ../Arsiv/infozip-yorumlu.zip a.txt
zip -q -fz ../Arsiv/infozip-zip64.zip a.txt
7z a -bd -tzip ../Arsiv/7z.zip a.txt >/dev/null
bsdtar --format zip -cf - a.txt | cat >../Arsiv/bsdtar-dolgulu.zip
python3 - <<'PY'
import zipfile
def make(path, comment=b"", method=zipfile.ZIP_STORED, entries=1):
    with zipfile.ZipFile(path, "w", method) as z:
        for i in range(entries):
            z.writestr("d/%d.txt" % i, b"veri %d\n" % i)
        z.comment = comment
make("../Arsiv/py-stored.zip")
make("../Arsiv/py-yorumlu.zip", b"py yorum", zipfile.ZIP_DEFLATED)
make("../Arsiv/py-zip64.zip", b"cok girdi", entries=70000)
make("../Arsiv/Alt/kendi.ZIP", b"\xfc\xe7 yorum")
PY
cd .. && cp -r Arsiv Onceki
)";

// Names are relative to Arsiv/. The sets and kPadded must match what the script makes, without
// overlap: 4 without a comment, 4 with one and 1 padded give the 9 and the 4 that the tests expect
// in the summaries.
const std::set<std::string> kWithoutComment = {"infozip.zip", "infozip-zip64.zip", "7z.zip",
                                               "py-stored.zip"};
const std::set<std::string> kWithComment = {"infozip-yorumlu.zip", "py-yorumlu.zip", "py-zip64.zip",
                                            "Alt/kendi.ZIP"};
const std::string kPadded = "bsdtar-dolgulu.zip";

// Checks the whole archive and writes out its comment bytes.
const char* const kPythonComment = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    sys.stdout.buffer.write(z.comment)
)";

// Where the end record begins, as Python's zipfile reads it.
const char* const kPythonRecord = R"(
import sys, zipfile
with open(sys.argv[1], "rb") as f:
    print(zipfile._EndRecData(f)[zipfile._ECD_LOCATION])
)";

// What shows that a file was touched. The inode and the change time reveal a file that was
// replaced or rewritten with the same bytes and given its old modification time back.
struct FileState {
  std::string bytes;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  ino_t inode = 0;
  bool operator==(const FileState& other) const {
    return std::tie(bytes, modified, changed, inode) ==
           std::tie(other.bytes, other.modified, other.changed, other.inode);
  }
};

// Widened before the multiplication, so that it is done in 64 bits: 2 s and 5 ns give 2000000005.
std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileState StateOf(const std::string& path) {
  struct stat info {};
  // EXPECT, because ASSERT cannot be used in a function that returns a value. On failure the
  // zeroed `info` is used.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {ReadFileBytes(path), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim), info.st_ino};
}

// Every entry below a folder, the folders themselves included.
std::map<std::string, FileState> TreeState(const std::string& root) {
  std::map<std::string, FileState> tree;
  tree[""] = StateOf(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    FileState state = StateOf(path);
    // A folder is compared by its times and inode alone; these still change when an entry in it is
    // created, removed or renamed.
    if (entry.is_directory()) state.bytes.clear();
    // Keys are paths with the root cut off; the root itself has the empty key.
    tree[path.substr(root.size())] = state;
  }
  return tree;
}

// Builds the whole tree anew for each test, so a test may change the archives freely. `before`
// holds their bytes as the script made them and is what later checks compare with.
class ModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(scratch / "tmp");
    // After `bash -c`, the word "tree" becomes the script's $0 and the scratch path its $1, the
    // folder it changes into.
    const CommandResult made =
        RunCommand("bash -c " + ShellQuote(kMakeTree) + " tree " + ShellQuote(scratch.path()));
    ASSERT_EQ(made.exitStatus, 0);
    for (const std::string& name : Archives()) before[name] = ReadFileBytes(Path(name));
  }

  static std::set<std::string> Archives() {
    std::set<std::string> all = kWithoutComment;
    all.insert(kWithComment.begin(), kWithComment.end());
    all.insert(kPadded);
    return all;
  }

  std::string Path(const std::string& name) const { return scratch / ("Arsiv/" + name); }

  // `options` goes into the shell command unquoted, so that it can hold several options; a value
  // with spaces needs its own quotes, as in --comment 'a b'. An empty `temp` means the tmp folder
  // that SetUp made.
  CommandResult Run(const std::string& options, const std::string& temp = "") {
    const std::string tempFolder = temp.empty() ? scratch / "tmp/" : temp;
    return RunCommand("TMPDIR=" + ShellQuote(tempFolder) + " " + ShellQuote(ZELVORA_CLI) + " " +
                      options + " " + ShellQuote(scratch / "Arsiv/"));
  }

  // The archive is whole for three readers and carries `comment`.
  void ExpectReadable(const std::string& name, const std::string& comment) {
    const std::string path = ShellQuote(Path(name));
    EXPECT_EQ(RunCommand("unzip -tqq " + path + " >/dev/null 2>&1").exitStatus, 0) << name;
    EXPECT_EQ(RunCommand("7z t -bd " + path + " >/dev/null 2>&1").exitStatus, 0) << name;
    // testzip reads all entries and checks their CRCs, then the raw comment bytes come back on
    // standard output, so the comparison covers the encoding too.
    const CommandResult read = RunPython(kPythonComment, path);
    EXPECT_EQ(read.exitStatus, 0) << name;
    EXPECT_EQ(read.output, comment) << name;
  }

  // The bytes in front of the comment length field are those of before (a
  // copy of the tree before the run is kept in Onceki/).
  void ExpectKeptUpToTheLengthField(const std::string& name) {
    // The offset is taken from the untouched copy, as the run may have changed the archive itself.
    const std::string record =
        RunPython(kPythonRecord, ShellQuote(scratch / ("Onceki/" + name))).output;
    // The end record has 20 bytes in front of its two-byte comment length. A record at offset 100
    // means that the first 120 bytes must be the same; the length and the comment after it may
    // differ.
    const std::size_t kept = std::stoul(record) + 20;
    EXPECT_EQ(ReadFileBytes(Path(name)).substr(0, kept), before[name].substr(0, kept)) << name;
  }

  // The comment from before the run, whatever the file on disk holds now.
  std::string CommentOf(const std::string& name) const { return ArchiveCommentOf(before.at(name)); }

  // Gives a set, so that the order in which the program visits the archives does not matter to the
  // comparison.
  static std::set<std::string> FailureLines(const std::string& report) {
    std::set<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
      if (line.find(report_text::kFailed) != std::string::npos) lines.insert(line);
    }
    return lines;
  }

  std::string FailureLine(const std::string& name, ArchiveOutcome outcome) const {
    return report_text::LineOf(outcome, Path(name));
  }

  ScratchFolder scratch;
  std::map<std::string, std::string> before;
  // The bytes expected in the archives for the text that the tests pass to --comment; the two
  // texts must stay the same.
  const std::string comment = ComposeCommentText("Yeni yorum: ğüşöçı").bytes;
};

// One subfolder, and as many files as ZIP-named files.
std::string Summary(int zipFiles, const std::string& lastLine) {
  // The last line of the common summary is the count of the mode, so it is replaced by the line
  // that the test expects.
  std::vector<std::string> lines = report_text::Summary(1, zipFiles, zipFiles, 0);
  lines.back() = lastLine;
  return report_text::Text(lines);
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size is compared first, since the subtraction would wrap around for a text shorter than
  // `end`.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_F(ModesTest, ReplaceGivesEveryArchiveTheNewCommentAndKeepsItUpToTheLengthField) {
  const CommandResult run = Run("--replace --comment 'Yeni yorum: ğüşöçı'");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // The whole output is compared: when no archive fails, the report is the summary alone.
  EXPECT_EQ(run.output, Summary(9, report_text::CommentedCount(9, 9)));
  for (const std::string& name : Archives()) {
    ExpectReadable(name, comment);
    ExpectKeptUpToTheLengthField(name);
  }
  // The padding is gone: the comment ends the file.
  EXPECT_TRUE(EndsWith(ReadFileBytes(Path(kPadded)), comment));
}

TEST_F(ModesTest, StripRemovesEveryCommentAndCountsTheStrippedOnes) {
  const CommandResult run = Run("--strip");
  EXPECT_EQ(run.exitStatus, 1) << run.output;  // the padded archive is refused
  EXPECT_EQ(FailureLines(run.output),
            std::set<std::string>{FailureLine(kPadded, ArchiveOutcome::Padded)});
  // Only the end is compared, because the failure line stands in front. Of 9 archives 4 are
  // stripped; those without a comment are neither counted nor reported as failures.
  EXPECT_TRUE(EndsWith(run.output, Summary(9, report_text::StrippedCount(9, 4))));
  for (const std::string& name : kWithComment) {
    ExpectReadable(name, "");
    ExpectKeptUpToTheLengthField(name);
    // The length field keeps its two bytes, so the file shrinks by exactly the comment's length.
    EXPECT_EQ(ReadFileBytes(Path(name)).size(), before[name].size() - CommentOf(name).size());
  }
  for (const std::string& name : kWithoutComment)
    EXPECT_EQ(ReadFileBytes(Path(name)), before[name]);
  EXPECT_EQ(ReadFileBytes(Path(kPadded)), before[kPadded]);
}

// Without --replace an existing comment is a reason to refuse: 4 commented archives and the padded
// one fail, 4 are stamped, and the exit status is 1.
TEST_F(ModesTest, StampingLeavesArchivesWithACommentAndPaddedOnesAsTheyWere) {
  const CommandResult run = Run("--comment 'Yeni yorum: ğüşöçı'");
  EXPECT_EQ(run.exitStatus, 1);
  std::set<std::string> refused = {FailureLine(kPadded, ArchiveOutcome::Padded)};
  for (const std::string& name : kWithComment)
    refused.insert(FailureLine(name, ArchiveOutcome::AlreadyCommented));
  EXPECT_EQ(FailureLines(run.output), refused);
  EXPECT_TRUE(EndsWith(run.output, Summary(9, report_text::CommentedCount(9, 4))));
  for (const std::string& name : kWithoutComment) ExpectReadable(name, comment);
  for (const std::string& name : kWithComment) EXPECT_EQ(ReadFileBytes(Path(name)), before[name]);
  EXPECT_EQ(ReadFileBytes(Path(kPadded)), before[kPadded]);
}

TEST_F(ModesTest, KeepDateGivesTheNewArchiveTheOldModificationTime) {
  // A date long past, with a fraction of a second: a new file's own time cannot be mistaken for
  // it, and a time kept only to the second would show.
  ASSERT_EQ(RunCommand("find " + ShellQuote(scratch / "Arsiv") +
                       " -type f -exec touch -d '2001-02-03 04:05:06.789' {} +")
                .exitStatus,
            0);
  std::map<std::string, FileState> old;
  for (const std::string& name : Archives()) old[name] = StateOf(Path(name));

  // The second run copies beside the archives, where a file system in
  // memory lets its temporary folder lie elsewhere.
  std::string elsewhere = "/dev/shm/zelvora-modes-XXXXXX";
  struct stat shm {
  }, here{};
  // The order matters: mkdtemp writes the real name into `elsewhere`, which stat then needs.
  // Without a second file system `other` is false and the second run uses the usual temporary
  // folder.
  const bool other = ::mkdtemp(elsewhere.data()) != nullptr &&
                     ::stat(elsewhere.c_str(), &shm) == 0 &&
                     ::stat(scratch.path().c_str(), &here) == 0 && shm.st_dev != here.st_dev;
  const std::string secondTemp = other ? elsewhere + "/" : "";
  // The order matters here too: the first run gives all the archives a comment and removes the
  // padding, so the second has a comment to strip from each of the nine.
  for (const auto& [options, temp] :
       {std::pair<std::string, std::string>{"--replace --keep-date --comment x", ""},
        {"--strip --keep-date", secondTemp}}) {
    // Taken anew for each run and hides the fixture's `before`; `old` stays as it was before the
    // first run, so the date must survive both.
    std::map<std::string, FileState> before;
    for (const std::string& name : Archives()) before[name] = StateOf(Path(name));
    const CommandResult run = Run(options, temp);
    EXPECT_LE(run.exitStatus, 1) << options;
    for (const std::string& name : Archives()) {
      const FileState now = StateOf(Path(name));
      // A changed archive is a new file; one that the mode refuses is left
      // as it is.
      if (now.bytes != before[name].bytes) {
        EXPECT_NE(now.inode, before[name].inode) << options << " " << name;
      } else {
        EXPECT_EQ(now, before[name]) << options << " " << name;
      }
      EXPECT_EQ(now.modified, old[name].modified) << options << " " << name;
    }
  }
  // This includes the formerly padded archive, which --strip alone would have refused.
  for (const std::string& name : Archives()) ExpectReadable(name, "");
  ::rmdir(elsewhere.c_str());

  // The counterpart: without --keep-date the time moves on, so the equality above comes from the
  // option.
  const CommandResult run = Run("--replace --comment x");
  EXPECT_EQ(run.exitStatus, 0);
  for (const std::string& name : Archives()) {
    EXPECT_GT(StateOf(Path(name)).modified, old[name].modified) << name;
  }
}

TEST_F(ModesTest, ADryRunTouchesNothingAndPrintsTheReportOfTheRealRun) {
  // Each real run leaves its tree to the next mode. Stamping comments 4 archives, --strip then
  // clears 8 and refuses the padded one, --replace comments all 9, and the last mode finds only
  // commented archives to refuse.
  const char* const kModes[] = {"--comment 'Yeni yorum: ğüşöçı'", "--strip",
                                "--replace --keep-date --comment 'Yeni yorum: ğüşöçı'",
                                "--comment ikinci"};
  for (const char* options : kModes) {
    // Covers the temporary folder as well: a file created there and removed again would still
    // change the folder's times.
    const auto tree = TreeState(scratch.path());
    const CommandResult dry = Run(std::string("--dry-run ") + options);
    EXPECT_EQ(TreeState(scratch.path()), tree) << options;
    const CommandResult real = Run(options);
    EXPECT_EQ(dry.output, real.output) << options;
    EXPECT_EQ(dry.exitStatus, real.exitStatus) << options;
    // Two equal outputs could also be the same error message; this line of the summary shows that
    // the archives were really gone through.
    EXPECT_NE(real.output.find("adet zip dosyasından"), std::string::npos) << real.output;
  }
  // Still the comment of the third mode, as "ikinci" was refused everywhere.
  for (const std::string& name : Archives()) ExpectReadable(name, comment);
}

TEST(ModeOptions, CombinationsThatCannotBeAreBadUsageAndTouchNothing) {
  ScratchFolder scratch;
  MakeFolders(scratch / "Arsiv");
  // The archive has a comment, so that a --strip or --replace carried out despite the bad usage
  // would change its bytes.
  const std::string archive = StoredZip({{"a.txt", "x"}}, "eski");
  WriteFileBytes(scratch / "Arsiv/a.zip", archive);
  WriteFileBytes(scratch / "yorum.txt", "yorum");
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } kCases[] = {
      {{"--strip", "--comment", "x"}, "--strip and --comment cannot be given together"},
      {{"--strip", "--comment-file", scratch / "yorum.txt"},
       "--strip and --comment-file cannot be given together"},
      {{"-s", "-c", ""}, "--strip and --comment cannot be given together"},
      {{"--replace", "--strip"}, "--strip and --replace cannot be given together"},
      {{"--strip", "--replace", "--dry-run"}, "--strip and --replace cannot be given together"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> arguments = {"zelvora-cli"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // The folder exists and holds an archive, which leaves the options as the only reason to
    // refuse.
    arguments.push_back(scratch / "Arsiv");
    std::ostringstream out, err;
    ConsoleIo io{out, err};
    // RunCli is called in this process, with string streams in place of the console, so the
    // message and the empty standard output can be checked apart.
    EXPECT_EQ(RunCli(arguments, io), kExitUsage) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_EQ(ReadFileBytes(scratch / "Arsiv/a.zip"), archive);
}
