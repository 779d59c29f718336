// Archives with more than one name: the copy takes the walked name only, so
// the other names keep the archive as it was; zelvora-cli says so on
// standard error, in a dry run too. A hidden file of ours with another name
// is more than a leftover: it stays, and is named there too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "command.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

namespace {

class HardLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeFolders(scratch / "Arsiv"); }

  // The run's Report on standard output, its notes in `notes`.
  CommandResult Run(const std::string& options, std::string& notes) {
    const CommandResult run =
        RunCommand(ShellQuote(ZELVORA_CLI) + " " + options + " --comment yorum " +
                   ShellQuote(scratch / "Arsiv/") + " 2>" + ShellQuote(scratch / "notes"));
    notes = ReadFileBytes(scratch / "notes");
    return run;
  }

  void Link(const std::string& from, const std::string& to) {
    ASSERT_EQ(::link((scratch / from).c_str(), (scratch / to).c_str()), 0);
  }

  ScratchFolder scratch;
  const std::string plain = StoredZip({{"a.txt", "merhaba"}});
};

}  // namespace

TEST_F(HardLinkTest, ArchiveStampedThroughOneOfItsNamesIsNamedOnStandardError) {
  WriteFileBytes(scratch / "Arsiv/a.zip", plain);
  Link("Arsiv/a.zip", "baska-ad.bin");
  const std::string noteOfA =
      "zelvora-cli: an archive with other names (2 names; only this one gets the new archive): " +
      (scratch / "Arsiv/a.zip") + "\n";

  std::string notes;
  const CommandResult dry = Run("--dry-run", notes);
  EXPECT_EQ(dry.exitStatus, 0) << dry.output;
  EXPECT_EQ(notes, noteOfA);
  EXPECT_EQ(ReadFileBytes(scratch / "Arsiv/a.zip"), plain);

  const CommandResult run = Run("", notes);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(notes, noteOfA);
  EXPECT_EQ(ReadFileBytes(scratch / "baska-ad.bin"), plain);
  EXPECT_EQ(RunCommand("unzip -z " + ShellQuote(scratch / "Arsiv/a.zip") + " | sed -n 2p").output,
            "yorum\n");
}

TEST_F(HardLinkTest, ArchiveLeftAsItIsSaysNothingOfItsLinks) {
  WriteFileBytes(scratch / "Arsiv/a.zip", StoredZip({{"a.txt", "merhaba"}}, "eski"));
  Link("Arsiv/a.zip", "baska-ad.bin");
  std::string notes;
  Run("", notes);
  EXPECT_EQ(notes.find("other names"), std::string::npos) << notes;
}

TEST_F(HardLinkTest, HiddenFileOfOursWithAnotherNameStaysAndIsNamed) {
  const std::string hidden = "Arsiv/.999999-0-VEXA.temp";
  WriteFileBytes(scratch / hidden, plain);
  Link(hidden, "baska-ad.bin");
  for (const char* options : {"--dry-run", ""}) {
    std::string notes;
    const CommandResult run = Run(options, notes);
    EXPECT_EQ(notes,
              "zelvora-cli: a hidden file with other names is left: " + (scratch / hidden) + "\n")
        << options;
    EXPECT_NE(run.output.find(report_text::kFiles + "1\n"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFileBytes(scratch / hidden), plain);
  }
}

// Both names in the tree: the first name's copy may still wait for its batch
// while the second name is opened, and the run must not wait for itself.
TEST_F(HardLinkTest, TwoNamesInTheTreeAreBothStamped) {
  WriteFileBytes(scratch / "Arsiv/a.zip", plain);
  Link("Arsiv/a.zip", "Arsiv/b.zip");
  const CommandResult run = RunCommand("timeout 60 " + ShellQuote(ZELVORA_CLI) +
                                       " --comment yorum " + ShellQuote(scratch / "Arsiv/"));
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  for (const char* name : {"Arsiv/a.zip", "Arsiv/b.zip"}) {
    EXPECT_EQ(RunCommand("unzip -z " + ShellQuote(scratch / name) + " | sed -n 2p").output,
              "yorum\n")
        << name;
  }
}
