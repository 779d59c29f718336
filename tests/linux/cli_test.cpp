/*
 * Runs the command line program's entry point inside the test process on a scratch folder, then
 * checks the exit status, the two text streams and the bytes of the archives. The CliTest fixture
 * lays out a small archive tree, and its tests go through Run, which captures the report and the
 * messages apart. Tests outside the fixture check the catalog, the help and the text helpers
 * directly. The signal test starts the real program in a child process, which it can signal during
 * a copy.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include <chrono>
#include <sstream>
#include <thread>

#include "cli_options.h"
#include "cli_run.h"
#include "command.h"
#include "comment_text.h"
#include "control_escapes.h"
#include "message_catalog.h"
#include "messages.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

namespace {

// Each test starts from one archive without a comment, two folders down in the tree, so a run on
// Arsiv has to descend to reach it.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(scratch / "tmp");
    UseTempFolder(scratch / "tmp/");
    MakeFolders(scratch / "Arsiv/Alt");
    WriteFileBytes(archive, fresh);
  }

  int Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zelvora-cli");
    // Both streams are emptied so that a test with several runs compares the text of the last run
    // alone.
    out.str("");
    err.str("");
    return RunCli(arguments, io);
  }

  // Members are built in the order they stand: archive needs scratch, and io needs out and err, so
  // these must come first.
  ScratchFolder scratch;
  std::string fresh = StoredZip({{"a.txt", "x"}});
  std::string archive = scratch / "Arsiv/Alt/a.zip";
  std::ostringstream out, err;
  ConsoleIo io{out, err};
};

}  // namespace

TEST_F(CliTest, AWholeRunWritesTheReportLinesToTheReportStream) {
  // eski.zip already has a comment and fails, while a.zip receives one; a single failure is enough
  // for kExitSomeFailed although the other archive was written.
  WriteFileBytes(scratch / "Arsiv/eski.zip", StoredZip({{"a.txt", "x"}}, "eski"));

  EXPECT_EQ(Run({"--comment", "satır 1\nsatır 2", scratch / "Arsiv"}), kExitSomeFailed);

  EXPECT_EQ(out.str(), report_text::Failed(scratch / "Arsiv/eski.zip") + "\n" +
                           report_text::Text(report_text::Summary(1, 2, 2, 1)));
  // no progress line when the messages go to no terminal; the hint only
  EXPECT_EQ(err.str(),
            "zelvora-cli: archives that already had a comment: 1; they are left as they are, "
            "and --replace replaces their comment\n");
  EXPECT_EQ(ReadFileBytes(archive),
            WithComment(fresh, ComposeCommentText("satır 1\r\nsatır 2").bytes));
}

TEST_F(CliTest, ExitsWithZeroWhenEveryArchiveReceivedTheComment) {
  EXPECT_EQ(Run({scratch / "Arsiv"}), kExitAllCommented);
  EXPECT_EQ(ReadFileBytes(archive), WithComment(fresh, ComposeCommentText("").bytes));
}

TEST_F(CliTest, TakesTheCommentFromAFileWithItsLineBreaksAsCrLf) {
  // The file mixes both kinds of line break: a lone LF gains a CR, the CR LF already there is not
  // doubled, and the break at the end is kept.
  WriteFileBytes(scratch / "yorum.txt", "bir\nİki\r\nüç\n");
  EXPECT_EQ(Run({"--comment-file", scratch / "yorum.txt", scratch / "Arsiv"}), 0) << err.str();
  EXPECT_EQ(ReadFileBytes(archive),
            WithComment(fresh, ComposeCommentText("bir\r\nİki\r\nüç\r\n").bytes));
}

TEST_F(CliTest, BadInputIsRefusedWithAMessageInTheUsersLanguageAndTouchesNothing) {
  WriteFileBytes(scratch / "latin1.txt", "ar\xFEiv");
  WriteFileBytes(scratch / "dosya", "x");
  ASSERT_EQ(::symlink((scratch / "dosya").c_str(), (scratch / "dosya-baglantisi").c_str()), 0);
  MessageCatalog turkish;
  ASSERT_TRUE(turkish.Load(ReadFileBytes(ZELVORA_TURKISH_CATALOG)));
  // The text of a row is searched for, not compared whole, so it may be just the beginning of a
  // message. The last row exceeds the 65535 bytes that the 16-bit length field of a ZIP comment
  // can express; its expected number is the size of the composed empty comment plus one byte for
  // each of the 70000 letters.
  const struct {
    std::vector<std::string> arguments;
    std::string english;
    std::string turkish;
  } kCases[] = {
      {{"--bilinmeyen", scratch / "Arsiv"},
       "unknown option: --bilinmeyen\n",
       "tanınmayan seçenek: --bilinmeyen\n"},
      {{scratch / "yok"}, "folder not found: ", "klasör bulunamadı: "},
      {{scratch / "dosya"}, "not a folder: ", "bir klasör değil: "},
      {{scratch / "dosya-baglantisi"}, "not a folder: ", "bir klasör değil: "},
      {{"--comment-file", scratch / "yok.txt", scratch / "Arsiv"},
       "cannot read the comment file",
       "yorum dosyası okunamadı"},
      {{"--comment-file", scratch / "Arsiv", scratch / "Arsiv"},
       "cannot read the comment file",
       "yorum dosyası okunamadı"},
      {{"--comment-file", scratch / "latin1.txt", scratch / "Arsiv"},
       "the comment file is no UTF-8 text",
       "yorum dosyası UTF-8 metni değil"},
      {{"--comment", "ar\xFEiv", scratch / "Arsiv"},
       "the comment is no UTF-8 text",
       "yorum UTF-8 metni değil"},
      {{"--comment", "日本", scratch / "Arsiv"},
       "these characters of the comment are missing from the Turkish (Windows-1254) code page: "
       "日本",
       "Yorumdaki şu karakterler Türkçe (Windows-1254) kod sayfasında yok: 日本"},
      {{"--comment", std::string(70000, 'a'), scratch / "Arsiv"},
       "the comment is too long: " + std::to_string(ComposeCommentText("").bytes.size() + 70000),
       "Yorum çok uzun: " + std::to_string(ComposeCommentText("").bytes.size() + 70000)},
  };
  const MessageCatalog* const kLanguages[] = {nullptr, &turkish};
  for (const MessageCatalog* catalog : kLanguages) {
    UseMessageCatalog(catalog);
    for (const auto& c : kCases) {
      const std::string& message = catalog != nullptr ? c.turkish : c.english;
      EXPECT_EQ(Run(c.arguments), kExitUsage) << message;
      EXPECT_EQ(err.str().rfind("zelvora-cli: ", 0), 0u) << err.str();
      EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
      EXPECT_EQ(out.str(), "") << message;
    }
  }
  // The choice of catalog outlives a run, so it is set back here; otherwise later tests that
  // expect English messages would get Turkish ones.
  UseMessageCatalog(nullptr);
  EXPECT_EQ(ReadFileBytes(archive), fresh);
}

// The walk passes over folders whose names begin with "."; the folder named
// on the command line is walked whatever its name.
TEST_F(CliTest, TheNamedFolderIsWalkedWhateverItsName) {
  MakeFolders(scratch / ".yedek");
  WriteFileBytes(scratch / ".yedek/y.zip", fresh);
  MakeFolders(scratch / ".yedek/.gizli");
  WriteFileBytes(scratch / ".yedek/.gizli/g.zip", fresh);
  const std::string stamped = WithComment(fresh, ComposeCommentText("x").bytes);
  const struct {
    std::string folder;
    std::string archive;     // as the Report would name it
    std::string from = ".";  // the current folder of the run, from the test's
  } kCases[] = {
      {".", "./a.zip", scratch / "Arsiv/Alt"},
      {"..", "../a.zip", scratch / "Arsiv/Alt/x"},
      {scratch / ".yedek", scratch / ".yedek/y.zip"},
      {scratch / "Arsiv/Alt/.", scratch / "Arsiv/Alt/./a.zip"},
      {scratch / "Arsiv/Alt/x/..", scratch / "Arsiv/Alt/x/../a.zip"},
  };
  MakeFolders(scratch / "Arsiv/Alt/x");
  // The absolute path is kept because the loop changes the current folder of the whole test
  // process, and the rows that start from "." count on being back here.
  const std::string testsFolder = std::filesystem::current_path().string();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder);
    ASSERT_EQ(::chdir(c.from.c_str()), 0);
    // Four of the five rows lead to the same Arsiv/Alt/a.zip by different names, so it is made
    // fresh again; the comment from the row before would make the run fail.
    WriteFileBytes(c.archive, fresh);
    // The dry run has to leave the archive alone: had it written the comment, the real run after
    // it would meet an archive with a comment and not end with kExitAllCommented.
    EXPECT_EQ(Run({"--comment", "x", "--dry-run", c.folder}), kExitAllCommented) << err.str();
    EXPECT_NE(out.str().find(report_text::CommentedCount(1, 1)), std::string::npos) << out.str();
    EXPECT_EQ(Run({"--comment", "x", c.folder}), kExitAllCommented) << err.str();
    EXPECT_EQ(ReadFileBytes(c.archive), stamped);
    ASSERT_EQ(::chdir(testsFolder.c_str()), 0);
  }
  // below the named folder, a folder whose name begins with "." is still passed over
  EXPECT_EQ(ReadFileBytes(scratch / ".yedek/.gizli/g.zip"), fresh);
}

// A second run over a stamped tree: the Report is the program's, and one
// line on the message stream says why and what to do.
TEST_F(CliTest, ArchivesThatHadACommentAreCountedOnTheMessageStream) {
  WriteFileBytes(scratch / "Arsiv/b.zip", fresh);
  ASSERT_EQ(Run({"--comment", "ilk", scratch / "Arsiv"}), kExitAllCommented) << err.str();
  EXPECT_EQ(err.str(), "");

  EXPECT_EQ(Run({"--comment", "ikinci", scratch / "Arsiv"}), kExitSomeFailed);
  EXPECT_NE(out.str().find(report_text::Failed(archive) + "\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(report_text::CommentedCount(2, 0) + "\n"), std::string::npos)
      << out.str();
  EXPECT_EQ(err.str(),
            "zelvora-cli: archives that already had a comment: 2; they are left as they are, "
            "and --replace replaces their comment\n");

  // With --replace or --strip an existing comment is no obstacle, so the runs succeed and the hint
  // must not appear.
  const struct {
    std::vector<std::string> arguments;
    int status;
  } kQuiet[] = {{{"--replace", "--comment", "ikinci"}, kExitAllCommented},
                {{"--strip", "--dry-run"}, kExitAllCommented}};
  for (const auto& c : kQuiet) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(scratch / "Arsiv");
    EXPECT_EQ(Run(arguments), c.status) << out.str();
    EXPECT_EQ(err.str(), "") << c.arguments[0];
  }
}

// The Report keeps the names' bytes in a pipe or a file; on a terminal
// their control characters are shown escaped, as on the progress line.
TEST_F(CliTest, OnATerminalTheReportShowsControlCharactersEscaped) {
  // The name holds two terminal sequences, one that sets the window title and one that clears the
  // screen.
  const std::string name = scratch / "Arsiv/k\x1B]0;x\x07\x1B[2J.zip";
  // The content is no ZIP archive, so the run fails on it and its name gets into the Report.
  WriteFileBytes(name, "PK no archive");
  for (bool onTerminal : {false, true}) {
    io.reportOnTerminal = onTerminal;
    EXPECT_EQ(Run({"--dry-run", scratch / "Arsiv"}), kExitSomeFailed);
    const std::string shown = onTerminal ? scratch / "Arsiv/k\\x1B]0;x\\x07\\x1B[2J.zip" : name;
    EXPECT_NE(out.str().find(report_text::Failed(shown) + "\n"), std::string::npos) << out.str();
    // Both sides are truth values: a raw escape byte must be missing exactly when the report goes
    // to a terminal.
    EXPECT_EQ(out.str().find('\x1B') == std::string::npos, onTerminal) << out.str();
  }
}

// The chosen folder is followed once when it is a link; a link below it never.
TEST_F(CliTest, AChosenFolderThatIsALinkIsWalkedThroughTheLink) {
  ASSERT_EQ(::symlink((scratch / "Arsiv").c_str(), (scratch / "baglanti").c_str()), 0);
  MakeFolders(scratch / "Disari");
  WriteFileBytes(scratch / "Disari/d.zip", fresh);
  ASSERT_EQ(::symlink((scratch / "Disari").c_str(), (scratch / "Arsiv/ic-baglanti").c_str()), 0);

  EXPECT_EQ(Run({scratch / "baglanti"}), kExitAllCommented) << err.str();
  EXPECT_EQ(ReadFileBytes(archive), WithComment(fresh, ComposeCommentText("").bytes));
  EXPECT_EQ(ReadFileBytes(scratch / "Disari/d.zip"), fresh);
  EXPECT_NE(out.str().find(report_text::CommentedCount(1, 1)), std::string::npos) << out.str();
}

// The catalog as msgfmt writes it, in either byte order, and bytes that are
// no catalog.
TEST(MessageCatalog, FindsTheTranslationsOfACompiledCatalog) {
  ScratchFolder scratch;
  const std::string bigEndian = scratch / "tr-big.mo";
  ASSERT_EQ(RunCommand("msgfmt --endianness=big -o " + ShellQuote(bigEndian) + " " +
                       ShellQuote(ZELVORA_SOURCE_DIR "/po/tr.po"))
                .exitStatus,
            0);
  const std::string little = ReadFileBytes(ZELVORA_TURKISH_CATALOG);
  // The header of a compiled catalog takes 28 bytes, so the 40 bytes of the short case hold a
  // whole header whose tables run past the end.
  const struct {
    const char* name;
    std::string bytes;
    bool loads;
  } kCases[] = {{"little-endian", little, true},
                {"big-endian", ReadFileBytes(bigEndian), true},
                {"cut short", little.substr(0, 40), false},
                {"empty", "", false},
                {"no catalog", std::string(4096, 'x'), false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MessageCatalog catalog;
    EXPECT_EQ(catalog.Load(c.bytes), c.loads);
    const char* folder = catalog.Find("FOLDER");
    EXPECT_EQ(folder == nullptr ? "" : std::string(folder), c.loads ? "KLASÖR" : "");
    const char* usage = catalog.Find("Usage: ");
    EXPECT_EQ(usage == nullptr ? "" : std::string(usage), c.loads ? "Kullanım: " : "");
    EXPECT_EQ(catalog.Find("no such text"), nullptr);
    EXPECT_EQ(catalog.Find(""), nullptr);  // the catalog's header is no translation
  }
}

// A terminal of 80 columns shows each line of the help whole, in both languages.
TEST(CliHelp, FitsEightyColumnsInBothLanguages) {
  MessageCatalog turkish;
  ASSERT_TRUE(turkish.Load(ReadFileBytes(ZELVORA_TURKISH_CATALOG)));
  const MessageCatalog* const kLanguages[] = {nullptr, &turkish};
  for (const MessageCatalog* catalog : kLanguages) {
    UseMessageCatalog(catalog);
    std::istringstream help(CliHelp());
    std::string line;
    while (std::getline(help, line)) {
      std::size_t characters = 0;
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "ş", stored as
      // C5 9F, adds one.
      for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(characters, 79u) << line;
    }
  }
  UseMessageCatalog(nullptr);
}

TEST_F(CliTest, HelpAndVersionGoToTheReportStream) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(out.str().rfind("Usage: zelvora-cli", 0), 0u);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out.str(), std::string("zelvora-cli ") + ZELVORA_VERSION + "\n");
}

TEST_F(CliTest, AStopRequestBecomesAClickOnDur) {
  WriteFileBytes(scratch / "Arsiv/b.zip", fresh);
  int calls = 0;
  io.takeStopRequests = [&] { return ++calls == 1 ? 2 : 0; };  // two signals at once

  EXPECT_EQ(Run({"--comment", "yorum", scratch / "Arsiv"}), kExitStopped);

  // Two requests taken in one call are both answered: the stop lines stand twice at the very start
  // of the Report.
  EXPECT_EQ(out.str().rfind(report_text::Text(report_text::StopLines()) +
                                report_text::Text(report_text::StopLines()),
                            0),
            0u)
      << out.str();
}

// A width of 0 means no limit. Otherwise the text takes at most one column less than given: the
// ten characters of "/a/b/c.zip" fit into 11 columns, but with 10 they shrink to "..." and the
// last six, nine in all. Characters count, not bytes, so "ü" takes one column.
TEST(FitProgressText, KeepsTheTailOfAPathThatIsTooWide) {
  const struct {
    const char* path;
    int columns;
    const char* shown;
  } kCases[] = {{"/a/b/c.zip", 0, "/a/b/c.zip"},
                {"/a/b/c.zip", 11, "/a/b/c.zip"},
                {"/a/b/c.zip", 10, ".../c.zip"},
                {"/ğ/ş/ü.zip", 10, ".../ü.zip"},
                {"/arsiv/ğüş.zip", 9, "...ş.zip"}};
  for (const auto& c : kCases) EXPECT_EQ(FitProgressText(c.path, c.columns), c.shown) << c.path;
}

// Whether `process` holds an unnamed copy open in `folder`: it is copying.
bool CopyingBeside(pid_t process, const std::string& folder) {
  // An error on opening the list gives an empty loop and so false; a link that is gone when it is
  // read gives an empty target, which does not match.
  std::error_code ignored;
  const std::string fds = "/proc/" + std::to_string(process) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    // Linux shows a file opened with O_TMPFILE as its folder, "/#", the inode number and "
    // (deleted)", so the beginning tells where the unnamed copy lies.
    if (target.rfind(folder + "/#", 0) == 0) return true;
  }
  return false;
}

TEST(EscapeControlCharacters, WritesControlsAndStrayBytesAsHexAndKeepsTheRest) {
  // Escapes are made per byte: U+009B is the valid pair C2 9B and gives two, while C2 A0, the
  // no-break space just past the C1 range, is kept. Bytes that form no UTF-8 character, such as
  // Latin-1 letters or a lead byte at the end, are escaped too.
  const struct {
    const char* name;
    const char* shown;
  } kCases[] = {{"/arşiv/ğüş.zip", "/arşiv/ğüş.zip"},
                {"a\nb.zip", "a\\x0Ab.zip"},
                {"\x1B[2J.zip", "\\x1B[2J.zip"},
                {"a\rb\tc\x7F", "a\\x0Db\\x09c\\x7F"},
                {"csi\xC2\x9B.zip", "csi\\xC2\\x9B.zip"},  // U+009B, a C1 control
                {"nbsp\xC2\xA0.zip", "nbsp\xC2\xA0.zip"},
                {"latin1-\xE7\xF6.zip", "latin1-\\xE7\\xF6.zip"},
                {"cut\xC4", "cut\\xC4"}};
  for (const auto& c : kCases) EXPECT_EQ(EscapeControlCharacters(c.name), c.shown) << c.name;
}

// The real program, signalled while it copies a large archive: it finishes
// the archives it has reached (the one being copied, and up to two more,
// each a full batch being committed meanwhile) and begins no other.
TEST(CliSignals, StopSignalsStopAfterTheArchivesReachedWithTheSummary) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    ScratchFolder scratch;
    MakeFolders(scratch / "tmp");
    MakeFolders(scratch / "Arsiv");
    // At 64 MiB a copy lasts long enough to be noticed from outside before it is done.
    const std::string big = StoredZipOfSize(64u << 20);
    for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip"})
      WriteFileBytes(scratch / ("Arsiv/" + std::string(name)), big);
    const std::string output = scratch / "rapor.txt";

    const pid_t child = ::fork();
    // The child points its standard output at rapor.txt before execl, since the descriptor passes
    // on to the new program. _exit is reached only when execl fails, and skips the exit handlers
    // inherited from the test process.
    if (child == 0) {
      ::setenv("TMPDIR", (scratch / "tmp/").c_str(), 1);
      std::freopen(output.c_str(), "w", stdout);
      ::execl(ZELVORA_CLI, ZELVORA_CLI, "--comment", "yorum", (scratch / "Arsiv").c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The signal waits until a copy is under way, so that at least one archive has been reached;
    // after 30 seconds it is sent in any case.
    while (!CopyingBeside(child, scratch / "Arsiv") &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, signalNumber);
    int status = 0;
    ::waitpid(child, &status, 0);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    int commented = 0;
    for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip"}) {
      const std::string bytes = ReadFileBytes(scratch / ("Arsiv/" + std::string(name)));
      commented += bytes.size() != big.size();
      // No archive may be left half written: it has either its old bytes or the old bytes with the
      // whole comment.
      EXPECT_TRUE(bytes == big || bytes == WithComment(big, ComposeCommentText("yorum").bytes));
    }
    EXPECT_TRUE(commented >= 1 && commented <= 3) << commented;
    const std::string report = ReadFileBytes(output);
    // The expected counts come from the files on disk, as the number of archives reached can
    // differ from run to run.
    EXPECT_EQ(report,
              report_text::Text(report_text::StopLines()) +
                  report_text::Text(report_text::Summary(0, commented, commented, commented)));
    EXPECT_TRUE(TempFilesIn(scratch / "tmp").empty());
  }
}
