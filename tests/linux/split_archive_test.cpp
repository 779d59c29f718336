// The last segment of a split archive, made by Info-ZIP's zip -s, keeps the
// archive's comment in its end record: it is stamped when its central
// directory lies wholly in it, as 7-Zip confirms over all segments, and left
// with its Report line when the directory begins on an earlier segment.
#include <gtest/gtest.h>

#include <string>

#include "command.h"
#include "report_texts.h"
#include "scratch_folder.h"

namespace {

class SplitArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeFolders(scratch / "Arsiv"); }

  // Splits the files that `makeFiles` leaves in Arsiv/ into segments of 64 KiB.
  void MakeSplit(const std::string& makeFiles) {
    const std::string in = "cd " + ShellQuote(scratch / "Arsiv") + " && ";
    ASSERT_EQ(
        RunCommand(in + makeFiles + " && zip -q -r -s 64k bol.zip girdi && rm -r girdi").exitStatus,
        0);
  }

  CommandResult Stamp() {
    return RunCommand(ShellQuote(ZELVORA_CLI) + " --comment yorum " +
                      ShellQuote(scratch / "Arsiv/"));
  }

  std::string SevenZip(const std::string& command) {
    return RunCommand("cd " + ShellQuote(scratch / "Arsiv") + " && 7z " + command + " bol.zip 2>&1")
        .output;
  }

  ScratchFolder scratch;
};

}  // namespace

TEST_F(SplitArchiveTest, LastSegmentHoldingTheWholeDirectoryIsStamped) {
  MakeSplit("mkdir girdi && head -c 200000 /dev/urandom >girdi/buyuk && echo bir >girdi/kucuk");
  const std::string first = ReadFileBytes(scratch / "Arsiv/bol.z01");
  const CommandResult run = Stamp();
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find(report_text::CommentedCount(1, 1)), std::string::npos) << run.output;
  EXPECT_NE(SevenZip("t").find("Everything is Ok"), std::string::npos);
  EXPECT_NE(SevenZip("l").find("yorum"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(scratch / "Arsiv/bol.z01"), first);
}

TEST_F(SplitArchiveTest, LastSegmentWhoseDirectoryBeginsEarlierIsLeftAsItIs) {
  // 3000 entries with long names: a directory of some 300 KiB, over several segments.
  MakeSplit(
      "mkdir girdi && cd girdi && seq -f 'uzun-bir-dosya-adi-%060g' 3000 | xargs touch && "
      "cd ..");
  const std::string last = ReadFileBytes(scratch / "Arsiv/bol.zip");
  const CommandResult run = Stamp();
  EXPECT_NE(run.output.find(report_text::Failed(scratch / "Arsiv/bol.zip")), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileBytes(scratch / "Arsiv/bol.zip"), last);
  EXPECT_NE(SevenZip("t").find("Everything is Ok"), std::string::npos);
}
