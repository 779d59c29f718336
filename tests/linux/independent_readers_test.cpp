// Archives made by other ZIP writers, stamped by zelvora-cli, then checked by
// other ZIP readers: still valid, and the comment is exactly our bytes.
#include <gtest/gtest.h>

#include "command.h"
#include "comment_text.h"
#include "report_texts.h"
#include "scratch_folder.h"

namespace {

// Writes the archive named by the first argument; a kind other than "many" or "deflated" is
// stored. The 70000 entries go past 65535, the largest number a 16-bit count can hold, so zipfile
// has to add the ZIP64 records.
const char* const kPythonWriter = R"(
import sys, zipfile
path, kind = sys.argv[1], sys.argv[2]
if kind == "many":  # more entries than the classic end record counts: ZIP64 records
    with zipfile.ZipFile(path, "w") as z:
        for i in range(70000):
            z.writestr("d/%d" % i, b"")
else:
    method = zipfile.ZIP_DEFLATED if kind == "deflated" else zipfile.ZIP_STORED
    with zipfile.ZipFile(path, "w", method) as z:
        z.writestr("metin.txt", "Merhaba dünya\n" * 5000)
        z.writestr("bos/", b"")
)";

// testzip reads each entry and checks its CRC, so a damaged entry fails the assert and gives a
// nonzero exit status. The comment leaves through sys.stdout.buffer as raw bytes, with no decoding
// and no line end added, so it can be compared byte for byte.
const char* const kPythonCommentReader = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    sys.stdout.buffer.write(z.comment)
)";

class ReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(scratch / "tmp");
    MakeFolders(scratch / "Arsiv");
    // The input lies beside Arsiv, not in it, so the run over Arsiv meets archives only.
    WriteFileBytes(scratch / "girdi.txt", std::string(200000, 'z') + "son\n");
  }

  void MakeWithPython(const std::string& name, const std::string& kind) {
    ASSERT_EQ(
        RunPython(kPythonWriter, ShellQuote(scratch / ("Arsiv/" + name)) + " " + kind).exitStatus,
        0);
  }
  void MakeWithShell(const std::string& commandLine) {
    ASSERT_EQ(RunCommand("cd " + ShellQuote(scratch.path()) + " && " + commandLine).exitStatus, 0)
        << commandLine;
  }
  CommandResult Stamp() {
    return RunCommand("TMPDIR=" + ShellQuote(scratch / "tmp/") + " " + ShellQuote(ZELVORA_CLI) +
                      " --comment " + ShellQuote(kBox) + " " + ShellQuote(scratch / "Arsiv/"));
  }

  ScratchFolder scratch;
  const std::string kBox = "Yedekler\nİkinci satır: ğüşöçı";
};

}  // namespace

TEST_F(ReadersTest, ArchivesOfOtherWritersStayValidAndCarryTheExactComment) {
  const std::vector<std::string> archives = {"py-stored.zip", "py-deflated.zip",   "py-zip64.zip",
                                             "infozip.zip",   "infozip-zip64.zip", "7z.zip"};
  MakeWithPython("py-stored.zip", "stored");
  MakeWithPython("py-deflated.zip", "deflated");
  MakeWithPython("py-zip64.zip", "many");
  MakeWithShell("zip -q Arsiv/infozip.zip girdi.txt");
  // -fz makes zip write ZIP64 records even for this small input.
  MakeWithShell("zip -q -fz Arsiv/infozip-zip64.zip girdi.txt");
  MakeWithShell("7z a -bd -tzip Arsiv/7z.zip girdi.txt >/dev/null");

  const CommandResult run = Stamp();
  ASSERT_EQ(run.exitStatus, 0) << run.output;

  // The command line carried the text with a bare line feed, while here it has CR LF: both must
  // end as the same bytes in the archive.
  const std::string expected = ComposeCommentText("Yedekler\r\nİkinci satır: ğüşöçı").bytes;
  for (const std::string& name : archives) {
    const std::string path = ShellQuote(scratch / ("Arsiv/" + name));
    // unzip ends with 1 even for a mere warning, so 0 also says that it had nothing to warn of.
    EXPECT_EQ(RunCommand("unzip -tqq " + path).exitStatus, 0) << name;
    EXPECT_EQ(RunCommand("7z t -bd " + path + " >/dev/null").exitStatus, 0) << name;
    const CommandResult comment = RunPython(kPythonCommentReader, path);
    EXPECT_EQ(comment.exitStatus, 0) << name;
    EXPECT_EQ(comment.output, expected) << name;
  }
  const CommandResult shown = RunCommand("unzip -z " + ShellQuote(scratch / "Arsiv/infozip.zip"));
  // The text searched for is ASCII, so the check holds however unzip prints the Turkish letters.
  EXPECT_NE(shown.output.find("HTTP://WWW.ZELVORA.EXAMPLE  Bilginin ger"), std::string::npos)
      << shown.output;
}

TEST_F(ReadersTest, AnArchiveWithACommentOfItsOwnKeepsIt) {
  // zip -z takes the archive's comment from standard input, here the echoed line.
  MakeWithShell("echo 'kendi yorumu' | zip -q -z Arsiv/yorumlu.zip girdi.txt");
  const std::string before = ReadFileBytes(scratch / "Arsiv/yorumlu.zip");
  const CommandResult run = Stamp();
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.output.find(report_text::Failed("yorumlu.zip") + "\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileBytes(scratch / "Arsiv/yorumlu.zip"), before);
}
