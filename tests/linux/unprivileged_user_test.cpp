// What a user who may not write, own or read something gets: a Report line or
// a message, and the archive untouched. Runs zelvora-cli as the user nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

namespace {

// The test process stays root: it lays out owners and modes, lets the program run as nobody, and
// can then read back even what nobody may not.
class NobodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip also returns from SetUp and keeps the test body from running, so no chown is tried
    // without root.
    if (!RunningAsRoot()) GTEST_SKIP() << "acting as another user needs root";
    ::chmod(scratch.path().c_str(), 0755);
    MakeFolders(scratch / "tmp");
    ::chmod((scratch / "tmp").c_str(), 0777);
    MakeFolders(scratch / "Arsiv");
  }

  // The owner's number serves as the group too. The checks are EXPECT because ASSERT needs a
  // function that returns void, and this one returns the path.
  std::string Archive(const std::string& relative, uid_t owner, mode_t mode) {
    const std::string path = scratch / relative;
    WriteFileBytes(path, fresh);
    EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  void Folder(const std::string& relative, uid_t owner, mode_t mode) {
    const std::string path = scratch / relative;
    MakeFolders(path);
    EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  }
  // The options go into the shell line as they are, so callers quote their own paths. Error output
  // is joined in, so that messages can be found in the result as well.
  CommandResult RunAsNobody(const std::string& options) {
    return RunCommand("TMPDIR=" + ShellQuote(scratch / "tmp/") + " " + AsNobody() +
                      ShellQuote(ZELVORA_CLI) + " " + options + " 2>&1");
  }
  // The newline makes the match reach the end of the line, so a longer line that begins alike does
  // not pass.
  std::string ReportLine(const std::string& path, int code) {
    return report_text::FailedWithCode(path, code) + "\n";
  }

  ScratchFolder scratch;
  std::string fresh = StoredZip({{"a.txt", "x"}});
  // This must be the user that AsNobody() switches to, or the archives given to it would not be
  // the user's own.
  const uid_t kNobody = 65534;
};

}  // namespace

TEST_F(NobodyTest, AnArchiveInAFolderTheUserMayNotWriteStaysAsItWas) {
  // The user could write into the archive itself, but a folder of root's with mode 0755 lets him
  // neither add a file beside it nor rename one over it.
  Folder("Arsiv", 0, 0755);
  const std::string archive = Archive("Arsiv/a.zip", kNobody, 0644);

  const CommandResult run = RunAsNobody("--comment yorum " + ShellQuote(scratch / "Arsiv"));

  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_NE(run.output.find(ReportLine(archive, 5)), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(report_text::CommentedCount(1, 0)), std::string::npos);
  EXPECT_EQ(ReadFileBytes(archive), fresh);
  // A refused archive must leave no temporary file, neither in TMPDIR nor beside the archive.
  EXPECT_TRUE(TempFilesIn(scratch / "tmp").empty());
  EXPECT_TRUE(TempFilesIn(scratch / "Arsiv").empty());
}

TEST_F(NobodyTest, AnArchiveTheUserMayNeitherWriteNorOwnIsRefused) {
  Folder("Arsiv", kNobody, 0755);
  // Owning the folder would be enough to rename another file over this one, so here the refusal
  // has to come from the archive's own owner and mode.
  const std::string archive = Archive("Arsiv/a.zip", 0, 0644);

  const CommandResult run = RunAsNobody("--comment yorum " + ShellQuote(scratch / "Arsiv"));

  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_NE(run.output.find(ReportLine(archive, 5)), std::string::npos) << run.output;
  EXPECT_EQ(ReadFileBytes(archive), fresh);
}

TEST_F(NobodyTest, AReadOnlyArchiveOfTheUserReceivesTheCommentAndStaysReadOnly) {
  Folder("Arsiv", kNobody, 0755);
  // Mode 0444 denies even the owner an open for writing, while his own folder still lets him
  // replace the file.
  const std::string archive = Archive("Arsiv/a.zip", kNobody, 0444);

  const CommandResult run = RunAsNobody("--comment yorum " + ShellQuote(scratch / "Arsiv"));

  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // The comment is the last field of a zip, so the five added bytes begin where the old archive
  // ended.
  EXPECT_EQ(ReadFileBytes(archive).substr(fresh.size(), 5), "yorum");
  struct stat info {};
  ::stat(archive.c_str(), &info);
  // The mask drops the file type bits and leaves the permissions to compare.
  EXPECT_EQ(info.st_mode & 07777, 0444u);
  EXPECT_EQ(info.st_uid, kNobody);
}

TEST_F(NobodyTest, AnUnreadableSubfolderCountsAndIsReportedAsAFailure) {
  Folder("Arsiv", kNobody, 0755);
  Folder("Arsiv/Gizli", 0, 0700);
  const std::string hidden = Archive("Arsiv/Gizli/a.zip", 0, 0644);

  const CommandResult run = RunAsNobody("--comment yorum " + ShellQuote(scratch / "Arsiv"));

  EXPECT_EQ(run.exitStatus, 1) << run.output;
  // Position 0: the failure line comes before anything else in the output.
  EXPECT_EQ(run.output.find(report_text::FailedWithCode(scratch / "Arsiv/Gizli", 5) + "\n"), 0u)
      << run.output;
  // The closed folder itself counts as 1, while the archive that it hides leaves the files at 0.
  EXPECT_NE(run.output.find(report_text::kSubfolders + "1\n" + report_text::kFiles + "0\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileBytes(hidden), fresh);
}

TEST_F(NobodyTest, AnUnreadableCommentFileIsRefusedBeforeAnythingIsTouched) {
  Folder("Arsiv", kNobody, 0755);
  const std::string archive = Archive("Arsiv/a.zip", kNobody, 0644);
  WriteFileBytes(scratch / "yorum.txt", "gizli yorum");
  ::chmod((scratch / "yorum.txt").c_str(), 0600);

  const CommandResult run = RunAsNobody("--comment-file " + ShellQuote(scratch / "yorum.txt") +
                                        " " + ShellQuote(scratch / "Arsiv"));

  // A refused option ends with 64, apart from the 1 of a run in which an archive or folder failed.
  EXPECT_EQ(run.exitStatus, 64) << run.output;
  EXPECT_NE(run.output.find("cannot read the comment file"), std::string::npos) << run.output;
  EXPECT_EQ(ReadFileBytes(archive), fresh);
}
