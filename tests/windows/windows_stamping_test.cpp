// Stamping on Windows: attributes, archives other programs hold, drive
// roots, links, temporary folders on other volumes and Windows-1254 text.
#include <gtest/gtest.h>

#include <iostream>

#include "batch_run.h"
#include "comment_text.h"
#include "folder_walk.h"
#include "maker_addresses.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "windows_test_support.h"
#include "zip_comment_writer.h"
#include "zip_fixture.h"

namespace {

using Lines = std::vector<std::string>;

constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kSystem = FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kArchive = FILE_ATTRIBUTE_ARCHIVE;

using report_text::kFailed;
using report_text::kFailedWithCode;
using report_text::Summary;

class StampingTest : public ::testing::Test {
 protected:
  // The counters, the stop flag and the comment are globals that the stamping code shares, so each
  // test starts them afresh. CommentText holds "Yedek" followed by the trailer, and Stamped
  // compares against exactly that.
  void SetUp() override {
    MakeFolders(tempFolder);
    RunCounters = TRunCounters{};
    StopRequested = false;
    CommentText = ComposeCommentText("Yedek").bytes;
  }

  // Every test in this fixture thus also checks that no temporary copy was left behind, whether
  // stamping succeeded or failed. Clearing the attributes afterwards lets read-only archives be
  // deleted with the scratch folder.
  void TearDown() override {
    EXPECT_TRUE(TempFilesIn(tempFolder).empty());
    ClearAttributesBelow(scratch.path());
  }

  // Makes the parent folder, writes the file and sets the attributes last, since Windows would
  // refuse to write to a file already marked read-only. For "Arsiv/Gizli/a.zip" the folder
  // "Arsiv/Gizli" is made first. Attributes of 0 mean that the file keeps what the system gave it.
  std::string Put(const std::string& relative, const std::string& bytes, DWORD attributes = 0) {
    const std::size_t slash = relative.rfind('/');
    if (slash != std::string::npos) MakeFoldersAnsi(scratch / relative.substr(0, slash));
    EXPECT_TRUE(WriteFileAnsi(scratch / relative, bytes)) << relative;
    if (attributes != 0) SetAttributes(scratch / relative, attributes);
    return scratch / relative;
  }

  // Looks at the archive comment alone; tests that care about the remaining bytes compare the
  // whole file with WithComment.
  bool Stamped(const std::string& path) {
    return ArchiveCommentOf(ReadFileAnsi(path)) == CommentText;
  }

  // The order matters: tempFolder is built from scratch, and tmp from tempFolder. Destruction runs
  // the other way, so TMP and TEMP are restored before the scratch folder goes.
  ScratchFolder scratch;
  std::string tempFolder = scratch / "tmp";
  TempFolderOverride tmp{tempFolder + "\\"};
  RecordingWindow window;
  const std::string fresh = StoredZip({{"a.txt", "merhaba"}});
};

TEST_F(StampingTest, ReadOnlyHiddenAndSystemArchivesGetTheCommentAndTheirAttributesBack) {
  const DWORD kCases[] = {
      kReadOnly | kArchive,
      kHidden | kArchive,
      kSystem | kArchive,
      kReadOnly | kHidden | kSystem,
      kReadOnly | kHidden | kSystem | kArchive,
      kReadOnly,
  };
  int stamped = 0;
  for (const DWORD attributes : kCases) {
    // The attribute word in the name gives each case its own file: read-only with archive is 1 +
    // 32, hence "arsiv33.zip".
    const std::string path = Put("arsiv" + std::to_string(attributes) + ".zip", fresh, attributes);
    if (AttributesOf(path) != attributes) {
      // Wine gives every file the archive attribute and cannot keep a word without it.
      std::cout << "passed over: this system cannot keep the attribute word " << attributes
                << " on a file\n";
      continue;
    }
    EXPECT_EQ(AddZipComment(path, CommentText, window), 0) << attributes;
    EXPECT_EQ(ReadFileAnsi(path), WithComment(fresh, CommentText)) << attributes;
    EXPECT_EQ(AttributesOf(path), attributes);
    // The counter is not reset between cases, so it has to grow by one with each archive that was
    // really tried; cases passed over do not raise it.
    EXPECT_EQ(RunCounters.CommentedCount, ++stamped);
  }
  EXPECT_TRUE(window.report.empty());
}

TEST_F(StampingTest, TheArchiveKeepsItsAccessRightsWhereverTheTempFolderLies) {
  const OtherVolumeFolder other;
  const std::string& otherVolume = other.path();
  for (const std::string& temp : {tempFolder + "\\", otherVolume}) {
    if (temp.empty()) continue;
    TempFolderOverride where(temp);
    // Put overwrites the archive of the round before, which already has a comment, so both rounds
    // stamp a fresh one.
    const std::string path = Put("paylasilan.zip", fresh);
    // Everybody may change it: not what a new file in the temporary folder gets.
    ASSERT_TRUE(SetAccessRights(path, "D:(A;;FA;;;WD)"));
    // The rights are read back instead of being compared with the string set above, because
    // Windows may write the same rights with further flags.
    const std::string before = AccessRightsOf(path);
    ASSERT_FALSE(before.empty());

    EXPECT_EQ(AddZipComment(path, CommentText, window), 0) << temp;
    EXPECT_TRUE(Stamped(path)) << temp;
    EXPECT_EQ(AccessRightsOf(path), before) << temp;
  }
  if (otherVolume.empty()) std::cout << "passed over: ZELVORA_TEST_OTHER_VOLUME names no folder\n";
}

TEST_F(StampingTest, AnArchiveHeldWithoutSharingGives32AndStaysAsItWas) {
  const DWORD before = kReadOnly | kHidden | kArchive;
  const std::string path = Put("Arsiv/a.zip", fresh, before);
  {
    // A share mode of 0 refuses every other open for reading or writing, which Windows reports as
    // error 32, a sharing violation.
    HeldFile other(path, GENERIC_READ, 0);
    ASSERT_TRUE(other.IsOpen());

    // Called directly, AddZipComment only returns the code and writes nothing to the report. The
    // line with "32" appears once ScanFolder makes the call.
    EXPECT_EQ(AddZipComment(path, CommentText, window), 32);
    EXPECT_EQ(AttributesOf(path), before);
    EXPECT_TRUE(window.report.empty());
    EXPECT_EQ(RunCounters.CommentedCount, 0);

    // The archive counts in the walk's result although it could not be stamped; CommentedCount is
    // what tells the two apart.
    EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 1);
    EXPECT_EQ(window.report, Lines{path + kFailedWithCode + "32"});
    EXPECT_EQ(AttributesOf(path), before);
  }
  // Read only after the block has closed the other handle; while that was open, ReadFileAnsi could
  // not open the file and would return an empty string.
  EXPECT_EQ(ReadFileAnsi(path), fresh);
}

TEST_F(StampingTest, AnArchiveThatAnotherProgramReadsKeepsItsContentWhenItCannotBeReplaced) {
  const DWORD before = kHidden | kArchive;
  const std::string path = Put("a.zip", fresh, before);
  {
    // The reader shares reading and writing but not deletion, so the archive can be opened and
    // copied, while putting another file in its place fails. The test asks for some error code,
    // not a particular one.
    HeldFile reader(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_NE(AddZipComment(path, CommentText, window), 0);
  }
  EXPECT_EQ(ReadFileAnsi(path), fresh);
  EXPECT_EQ(AttributesOf(path), before);
  EXPECT_EQ(RunCounters.CommentedCount, 0);
}

TEST_F(StampingTest, ATempFolderOnAnotherVolumeStillStampsAndLeavesNothingBehind) {
  const OtherVolumeFolder other;
  const std::string& otherVolume = other.path();
  if (otherVolume.empty()) GTEST_SKIP() << "ZELVORA_TEST_OTHER_VOLUME names no folder";
  TempFolderOverride elsewhere(otherVolume);
  // The archive stays in the scratch folder while the temporary copy is made on the other volume.
  // A plain rename cannot cross volumes, so this takes another way than the usual case.
  const std::string path = Put("Arsiv/a.zip", fresh, kReadOnly | kArchive);

  EXPECT_EQ(AddZipComment(path, CommentText, window), 0);
  EXPECT_TRUE(Stamped(path));
  EXPECT_EQ(AttributesOf(path), kReadOnly | kArchive);
  EXPECT_TRUE(TempFilesIn(otherVolume).empty());
  // The archive's own folder is checked as well as the temporary one, since a copy may be made
  // beside the archive. The full listing after it would also show a leftover under some other
  // name.
  EXPECT_TRUE(TempFilesIn(scratch / "Arsiv").empty());
  EXPECT_TRUE(ListedNames(scratch / "Arsiv") == Lines{"a.zip"});
}

TEST_F(StampingTest, ReportLinesAndTheTrailerAreWindows1254Bytes) {
  const std::string upperWeb = "HTTP://WWW.ZELVORA.EXAMPLE";
  EXPECT_EQ(CommentTrailer(), " " + upperWeb + Windows1254(u8"  Bilginin gerçek adresi ..."));
  // An empty box still gives the two line ends before the trailer.
  EXPECT_EQ(ComposeCommentText("").bytes, "\r\n\r\n" + CommentTrailer());
  // The comment box's text is Windows-1254 already and goes in unchanged.
  const std::string turkish = Windows1254(u8"ĞİŞğışÇçÖöÜü");
  EXPECT_EQ(ComposeCommentText(turkish).bytes, turkish + "\r\n\r\n" + CommentTrailer());

  const std::string commented = Put("eski.zip", StoredZip({{"a.txt", "x"}}, "eski"));
  // An archive that has a comment already is reported as failed, yet the call returns 0. A result
  // of 0 therefore does not by itself mean that the archive was stamped.
  EXPECT_EQ(AddZipComment(commented, CommentText, window), 0);
  EXPECT_EQ(window.report, Lines{commented + kFailed});

  const std::string stamped = Put("yeni.zip", fresh);
  EXPECT_EQ(AddZipComment(stamped, CommentText, window), 0);
  // The fresh archive has no comment, so its end record closes the file and the new comment is all
  // that follows the old length. Here that is 5 bytes of "Yedek", 4 bytes of line ends and then
  // the trailer.
  const std::string tail = ReadFileAnsi(stamped).substr(fresh.size());
  EXPECT_EQ(tail, "Yedek\r\n\r\n" + CommentTrailer());
}

TEST_F(StampingTest, PathsAreWindows1254BytesOnATurkishSystem) {
  if (GetACP() != 1254) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1254";
  const std::string folder = Windows1254(u8"Arşiv Çalışma");
  const std::string path = Put(folder + Windows1254(u8"/Ürün.zip"), fresh);

  // These three values stand for what a user has chosen and typed before pressing the button.
  // "Yedek" matches the text used in SetUp, so Stamped can still compare with CommentText.
  ChosenFolder = scratch / folder;
  window.pathCaption = ChosenFolder;
  window.commentBox = "Yedek";
  EXPECT_EQ(Button4Click(window).outcome, ClickOutcome::RunFinished);
  EXPECT_TRUE(Stamped(path));
  EXPECT_EQ(window.pathCaptions.front(), path);
  EXPECT_EQ(window.report, Summary(0, 1, 1, 1));

  // Copying byte by byte into wide characters is right only for ASCII, so the Turkish part is
  // added below as UTF-16 escapes. Asking the wide call for that name shows that the disk holds
  // the real letters; the ANSI calls alone could agree on wrong ones.
  std::wstring widePath(scratch.path().begin(), scratch.path().end());  // ASCII
  widePath += L"\\Ar\u015Fiv \u00C7al\u0131\u015Fma\\\u00DCr\u00FCn.zip";
  EXPECT_NE(GetFileAttributesW(widePath.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(StampingTest, HiddenAndSystemFoldersAndFilesAreVisited) {
  const std::string a = Put("Arsiv/Gizli/a.zip", fresh, kHidden | kSystem | kArchive);
  // The folder is marked after Put has made it. The walk must list it in spite of both attributes
  // and count the text file too, which makes two files but one archive.
  SetAttributes(scratch / "Arsiv/Gizli", kHidden | kSystem);
  Put("Arsiv/Gizli/c.txt", "metin", kHidden);

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 1);
  EXPECT_EQ(RunCounters.SubfolderCount, 1);
  EXPECT_EQ(RunCounters.FileCount, 2);
  EXPECT_TRUE(Stamped(a));
  EXPECT_EQ(AttributesOf(a), kHidden | kSystem | kArchive);
}

TEST_F(StampingTest, FolderLinksAreNeverFollowedAndCountNowhere) {
  Put("Hedef/icerde.zip", fresh);
  const std::string a = Put("Arsiv/a.zip", fresh);
  const FolderLink toElsewhere(scratch / "Arsiv/bag", scratch / "Hedef");
  // A link back to the folder being walked would lead round without end if it were followed. Both
  // links are removed when the test returns, before the scratch folder is.
  const FolderLink toItself(scratch / "Arsiv/dongu", scratch / "Arsiv");
  if (!toElsewhere.Made() || !toItself.Made()) GTEST_SKIP() << "no folder link can be made here";

  EXPECT_EQ(ScanFolder(scratch / "Arsiv", window), 1);
  EXPECT_EQ(RunCounters.SubfolderCount, 0);
  EXPECT_EQ(RunCounters.FileCount, 1);
  EXPECT_EQ(window.pathCaptions, Lines{a});
  EXPECT_EQ(ReadFileAnsi(scratch / "Hedef/icerde.zip"), fresh);
}

// The example tree: Arsiv holds a.zip and Alt, Alt holds b.ZIP and c.txt.
void PutExampleTree(const std::string& root, const std::string& archive) {
  MakeFoldersAnsi(root + "Arsiv\\Alt");
  WriteFileAnsi(root + "Arsiv\\a.zip", archive);
  WriteFileAnsi(root + "Arsiv\\Alt\\b.ZIP", archive);
  WriteFileAnsi(root + "Arsiv\\Alt\\c.txt", "metin");
}

// The archives' paths in the order the system lists them.
Lines ExampleArchivesInListingOrder(const std::string& root) {
  Lines archives;
  for (const std::string& name : ListedNames(root + "Arsiv")) {
    if (name == "a.zip") archives.push_back(root + "Arsiv\\a.zip");
    if (name == "Alt") archives.push_back(root + "Arsiv\\Alt\\b.ZIP");
  }
  return archives;
}

// Removes the example tree again, whatever the test left.
class ExampleTree {
 public:
  ExampleTree(const std::string& root, const std::string& archive) : root_(root) {
    PutExampleTree(root, archive);
  }
  // Runs even when an assertion leaves the test early. The files go first, then Alt, then Arsiv,
  // since RemoveDirectoryA takes only empty folders; attributes are cleared before that because a
  // read-only file cannot be deleted.
  ~ExampleTree() {
    ClearAttributesBelow(root_ + "Arsiv");
    for (const char* file : {"Arsiv\\Alt\\b.ZIP", "Arsiv\\Alt\\c.txt", "Arsiv\\a.zip"}) {
      DeleteFileA((root_ + file).c_str());
    }
    RemoveDirectoryA((root_ + "Arsiv\\Alt").c_str());
    RemoveDirectoryA((root_ + "Arsiv").c_str());
  }
  // A copy would remove the same tree a second time, possibly while the first object still needs
  // it.
  ExampleTree(const ExampleTree&) = delete;
  ExampleTree& operator=(const ExampleTree&) = delete;

 private:
  std::string root_;
};

TEST_F(StampingTest, ADriveRootIsListedThroughStarDotStarAndEveryFolderCounts) {
  const std::string root = TestDriveRoot();
  if (root.empty()) GTEST_SKIP() << "ZELVORA_TEST_DRIVE names no drive set aside for tests";
  // ListedNames adds its own backslash, so the root is passed without one, as "X:" for "X:\". The
  // drive has to be empty because any other file or folder would change the totals below.
  ASSERT_TRUE(ListedNames(root.substr(0, 2)).empty()) << root << " is not empty";
  ExampleTree tree(root, fresh);

  ChosenFolder = root;
  window.pathCaption = root;
  EXPECT_EQ(Button4Click(window).outcome, ClickOutcome::RunFinished);
  // The summary counts 2 folders (Arsiv and Alt), 3 files, 2 archives and 2 stamped ones.
  EXPECT_EQ(window.report, Summary(2, 3, 2, 2));
  EXPECT_EQ(window.pathCaptions.size(), 3u);
  window.pathCaptions.pop_back();  // the path label gets its caption back
  EXPECT_EQ(window.pathCaptions, ExampleArchivesInListingOrder(root));
  EXPECT_EQ(window.pathCaption, root);
  EXPECT_TRUE(Stamped(root + "Arsiv\\a.zip"));
  EXPECT_TRUE(Stamped(root + "Arsiv\\Alt\\b.ZIP"));
}

TEST_F(StampingTest, AFolderWithoutBackslashIsTheSingleEntryAndDoesNotCountItself) {
  const std::string root = "C:\\";
  // The tree is removed at the end of the test, so a folder of that name that was there before
  // must not be used for it.
  if (AttributesOf(root + "Arsiv") != INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "C:\\Arsiv exists already and is left alone";
  }
  ExampleTree tree(root, fresh);
  // Replaces one archive by one that already has a comment, so the run has a failure to report
  // beside a success.
  WriteFileAnsi(root + "Arsiv\\Alt\\b.ZIP", StoredZip({{"a.txt", "x"}}, "eski"));

  ChosenFolder = "C:\\Arsiv";
  window.pathCaption = ChosenFolder;
  EXPECT_EQ(Button4Click(window).outcome, ClickOutcome::RunFinished);
  Lines expected{"C:\\Arsiv\\Alt\\b.ZIP" + kFailed};
  // Only Alt counts as a folder here, as the chosen folder is not counted itself. All 3 files and
  // 2 archives are seen, but 1 is stamped, and the failure line stands before the summary.
  for (const std::string& line : Summary(1, 3, 2, 1)) expected.push_back(line);
  EXPECT_EQ(window.report, expected);
  window.pathCaptions.pop_back();
  EXPECT_EQ(window.pathCaptions, ExampleArchivesInListingOrder(root));
  EXPECT_TRUE(Stamped("C:\\Arsiv\\a.zip"));
}

}  // namespace
