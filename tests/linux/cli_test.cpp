#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include <chrono>
#include <sstream>
#include <thread>

#include "cli_run.h"
#include "command.h"
#include "comment_text.h"
#include "control_escapes.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

namespace {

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
    out.str("");
    err.str("");
    return RunCli(arguments, io);
  }

  ScratchFolder scratch;
  std::string fresh = StoredZip({{"a.txt", "x"}});
  std::string archive = scratch / "Arsiv/Alt/a.zip";
  std::ostringstream out, err;
  ConsoleIo io{out, err};
};

}  // namespace

TEST_F(CliTest, AWholeRunWritesTheReportLinesToTheReportStream) {
  WriteFileBytes(scratch / "Arsiv/eski.zip", StoredZip({{"a.txt", "x"}}, "eski"));

  EXPECT_EQ(Run({"--comment", "satır 1\nsatır 2", scratch / "Arsiv"}), kExitSomeFailed);

  EXPECT_EQ(out.str(), scratch / "Arsiv/eski.zip" +
                           " - Başarısız !\n"
                           "\n"
                           "Bulunan Alt Klasör Sayısı : 1\n"
                           "Bulunan Dosya Sayısı : 2\n"
                           "Bulunan 2 adet zip dosyasından, 1 tanesine yorum eklendi.\n");
  EXPECT_EQ(err.str(), "");  // no progress line when the messages go to no terminal
  EXPECT_EQ(ReadFileBytes(archive),
            WithComment(fresh, ComposeCommentText("satır 1\r\nsatır 2").bytes));
}

TEST_F(CliTest, ExitsWithZeroWhenEveryArchiveReceivedTheComment) {
  EXPECT_EQ(Run({scratch / "Arsiv"}), kExitAllCommented);
  EXPECT_EQ(ReadFileBytes(archive), WithComment(fresh, ComposeCommentText("").bytes));
}

TEST_F(CliTest, TakesTheCommentFromAFileWithItsLineBreaksAsCrLf) {
  WriteFileBytes(scratch / "yorum.txt", "bir\nİki\r\nüç\n");
  EXPECT_EQ(Run({"--comment-file", scratch / "yorum.txt", scratch / "Arsiv"}), 0) << err.str();
  EXPECT_EQ(ReadFileBytes(archive),
            WithComment(fresh, ComposeCommentText("bir\r\nİki\r\nüç\r\n").bytes));
}

TEST_F(CliTest, BadInputIsRefusedWithAMessageAndTouchesNothing) {
  WriteFileBytes(scratch / "latin1.txt", "ar\xFEiv");
  WriteFileBytes(scratch / "dosya", "x");
  ASSERT_EQ(::symlink((scratch / "dosya").c_str(), (scratch / "dosya-baglantisi").c_str()), 0);
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } kCases[] = {
      {{}, "tek bir KLASÖR verilmeli"},
      {{scratch / "Arsiv", scratch / "Arsiv"}, "tek bir KLASÖR verilmeli"},
      {{"--bilinmeyen", scratch / "Arsiv"}, "tanınmayan ya da eksik seçenek"},
      {{"--comment"}, "tanınmayan ya da eksik seçenek"},
      {{"--comment", "a", "--comment-file", "f", scratch / "Arsiv"}, "birlikte verilemez"},
      {{scratch / "yok"}, "klasör bulunamadı: "},
      {{scratch / "dosya"}, "bir klasör değil: "},
      {{scratch / "dosya-baglantisi"}, "bir klasör değil: "},
      {{"--comment-file", scratch / "yok.txt", scratch / "Arsiv"}, "yorum dosyası okunamadı"},
      {{"--comment-file", scratch / "Arsiv", scratch / "Arsiv"}, "yorum dosyası okunamadı"},
      {{"--comment-file", scratch / "latin1.txt", scratch / "Arsiv"}, "UTF-8 metni değil"},
      {{"--comment", "ar\xFEiv", scratch / "Arsiv"}, "yorum UTF-8 metni değil"},
      {{"--comment", "日本", scratch / "Arsiv"},
       "Yorumdaki şu karakterler Türkçe (Windows-1254) kod sayfasında yok: 日本"},
      {{"--comment", std::string(70000, 'a'), scratch / "Arsiv"}, "Yorum çok uzun: "},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Run(c.arguments), kExitUsage) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "") << c.message;
  }
  EXPECT_EQ(ReadFileBytes(archive), fresh);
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
  EXPECT_NE(out.str().find("Bulunan 1 adet zip dosyasından, 1 tanesine yorum eklendi."),
            std::string::npos)
      << out.str();
}

TEST_F(CliTest, HelpAndVersionGoToTheReportStream) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(out.str().rfind("Kullanım: zelvora-cli", 0), 0u);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out.str(), std::string("zelvora-cli ") + ZELVORA_VERSION + "\n");
}

TEST_F(CliTest, AStopRequestBecomesAClickOnDur) {
  WriteFileBytes(scratch / "Arsiv/b.zip", fresh);
  int calls = 0;
  io.takeStopRequests = [&] { return ++calls == 1 ? 2 : 0; };  // two signals at once

  EXPECT_EQ(Run({"--comment", "yorum", scratch / "Arsiv"}), kExitStopped);

  EXPECT_EQ(out.str().rfind("İşlem kullanıcı tarafından sonlandırıldı !\n\n"
                            "İşlem kullanıcı tarafından sonlandırıldı !\n\n",
                            0),
            0u)
      << out.str();
}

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
  std::error_code ignored;
  const std::string fds = "/proc/" + std::to_string(process) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    if (target.rfind(folder + "/#", 0) == 0) return true;
  }
  return false;
}

TEST(EscapeControlCharacters, WritesControlsAndStrayBytesAsHexAndKeepsTheRest) {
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

// The real program, signalled while it copies a large archive.
TEST(CliSignals, StopSignalsStopAfterTheArchiveInProgressWithTheSummary) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    ScratchFolder scratch;
    MakeFolders(scratch / "tmp");
    MakeFolders(scratch / "Arsiv");
    const std::string big = StoredZipOfSize(64u << 20);
    for (const char* name : {"a.zip", "b.zip", "c.zip"})
      WriteFileBytes(scratch / ("Arsiv/" + std::string(name)), big);
    const std::string output = scratch / "rapor.txt";

    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("TMPDIR", (scratch / "tmp/").c_str(), 1);
      std::freopen(output.c_str(), "w", stdout);
      ::execl(ZELVORA_CLI, ZELVORA_CLI, "--comment", "yorum", (scratch / "Arsiv").c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!CopyingBeside(child, scratch / "Arsiv") &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, signalNumber);
    int status = 0;
    ::waitpid(child, &status, 0);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string report = ReadFileBytes(output);
    EXPECT_EQ(report,
              "İşlem kullanıcı tarafından sonlandırıldı !\n\n\n"
              "Bulunan Alt Klasör Sayısı : 0\n"
              "Bulunan Dosya Sayısı : 1\n"
              "Bulunan 1 adet zip dosyasından, 1 tanesine yorum eklendi.\n");
    int commented = 0;
    for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
      const std::string bytes = ReadFileBytes(scratch / ("Arsiv/" + std::string(name)));
      commented += bytes.size() != big.size();
      EXPECT_TRUE(bytes == big || bytes == WithComment(big, ComposeCommentText("yorum").bytes));
    }
    EXPECT_EQ(commented, 1);
    EXPECT_TRUE(TempFilesIn(scratch / "tmp").empty());
  }
}
