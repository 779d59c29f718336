// The Win32 file layer: what Windows refuses, attributes, listings and the
// temporary folder (the commit of a copy: commit_test.cpp).
#include <gtest/gtest.h>

#include <map>

#include "file_system.h"
#include "folder_listing.h"
#include "scratch_folder.h"
#include "temp_names.h"
#include "windows_test_support.h"

namespace {

using platform::OpenedArchive;
using platform::TempCopy;

constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kSystem = FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kArchive = FILE_ATTRIBUTE_ARCHIVE;

// Gives each test a scratch folder of its own. GoogleTest builds a new fixture object per test, so
// the same file names can recur in different tests without meeting.
class FileLayerTest : public ::testing::Test {
 protected:
  // TearDown runs before the fixture's members are destroyed, so the attributes go while the
  // scratch folder is still there. Windows refuses to delete a file that is read-only.
  void TearDown() override { ClearAttributesBelow(scratch.path()); }

  // Writes the file first and sets the attributes afterwards, because a read-only file could not
  // be opened for writing. With 0 the file keeps the attributes it got when it was created.
  std::string File(const std::string& name, const std::string& bytes, DWORD attributes = 0) {
    const std::string path = scratch / name;
    WriteFileBytes(path, bytes);
    if (attributes != 0) SetAttributes(path, attributes);
    return path;
  }

  ScratchFolder scratch;
};

// Three different refusals: a missing file in an existing folder, a file whose folder is missing,
// and a folder that bears an archive's name. Each must give its own code and leave no open file in
// the archive object.
TEST_F(FileLayerTest, OpenArchiveGivesTheNumbersWindowsGives) {
  MakeFolders(scratch / "klasor.zip");
  const struct {
    std::string path;
    platform::ErrorCode code;
  } kCases[] = {
      {scratch / "yok.zip", platform::kErrorFileNotFound},
      {scratch / "yok/a.zip", platform::kErrorPathNotFound},
      {scratch / "klasor.zip", platform::kErrorAccessDenied},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    OpenedArchive archive;
    EXPECT_EQ(platform::OpenArchive(c.path, archive), c.code);
    EXPECT_FALSE(archive.file().IsOpen());
  }
}

TEST_F(FileLayerTest, AnArchiveHeldWithoutSharingGives32AndKeepsItsAttributes) {
  const DWORD before = kReadOnly | kHidden | kArchive;
  const std::string path = File("tutulan.zip", "PK", before);
  // Share mode 0 refuses every later open for reading, writing or deleting for as long as this
  // handle lives.
  HeldFile other(path, GENERIC_READ, 0);
  ASSERT_TRUE(other.IsOpen());

  OpenedArchive archive;
  EXPECT_EQ(platform::OpenArchive(path, archive), platform::kErrorSharingViolation);
  EXPECT_FALSE(archive.file().IsOpen());
  // Sharing does not guard attributes: Windows lets them be changed while another handle holds the
  // file. A refused open could therefore still have stripped them, which this check would show.
  EXPECT_EQ(AttributesOf(path), before);
}

TEST_F(FileLayerTest, AnOpenArchiveCarriesTheArchiveAttributeAloneUntilItGoes) {
  const DWORD before = kReadOnly | kHidden | kSystem | kArchive;
  const std::string path = File("arsiv.zip", "PK", before);

  {
    // The block ends the archive object's life before the last check. Closing the file comes
    // first, so the attributes must come back even when the object goes with its file already
    // closed.
    OpenedArchive archive;
    ASSERT_EQ(platform::OpenArchive(path, archive), platform::kErrorSuccess);
    EXPECT_EQ(archive.saved().word, before);
    EXPECT_EQ(AttributesOf(path), kArchive);
    EXPECT_EQ(archive.file().Close(), platform::kErrorSuccess);
  }
  EXPECT_EQ(AttributesOf(path), before);
}

// The link's name ends in .zip and its target is a real folder, so only its being a link sets it
// apart from the folder refused with access denied above.
TEST_F(FileLayerTest, AFolderLinkNamedLikeAnArchiveIsRefusedUntouched) {
  MakeFolders(scratch / "hedef");
  const std::string link = scratch / "bag.zip";
  const FolderLink made(link, scratch / "hedef");
  if (!made.Made()) GTEST_SKIP() << "no folder link can be made here";
  const DWORD before = AttributesOf(link);

  OpenedArchive archive;
  EXPECT_EQ(platform::OpenArchive(link, archive), platform::kErrorCantResolveFilename);
  EXPECT_FALSE(archive.file().IsOpen());
  EXPECT_EQ(AttributesOf(link), before);
  EXPECT_EQ(platform::ClassifyPath(link), platform::PathKind::Link);
}

TEST_F(FileLayerTest, ATempCopyNeverReplacesWhatExistsAndGoesUnlessCommitted) {
  const std::string file = File("var.temp", "eski");
  MakeFolders(scratch / "klasor.temp");
  // An existing file and an existing folder must both give the same code, whatever Windows itself
  // reports for each.
  for (const std::string& path : {file, scratch / "klasor.temp"}) {
    SCOPED_TRACE(path);
    TempCopy created;
    EXPECT_EQ(platform::CreateTempCopy(path, created), platform::kErrorFileExists);
    EXPECT_FALSE(created.file().IsOpen());
  }
  // The old bytes prove that the refused creation did not truncate the file either.
  EXPECT_EQ(ReadFileBytes(file), "eski");

  {
    // Nothing commits this copy, so the end of the block must remove it, although its write
    // succeeded and its file was never closed by hand.
    TempCopy created;
    ASSERT_EQ(platform::CreateTempCopy(scratch / "yeni.temp", created), platform::kErrorSuccess);
    std::uint32_t written = 0;
    EXPECT_EQ(platform::WriteBlock(created.file(), reinterpret_cast<const unsigned char*>("abc"), 3,
                                   written),
              platform::kErrorSuccess);
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(PathExists(scratch / "yeni.temp"));
  }
  EXPECT_FALSE(PathExists(scratch / "yeni.temp"));
}

// The folder is set once with and once without a closing backslash, and both must come out as the
// same path with exactly one.
TEST_F(FileLayerTest, TheTempFolderIsWhatTheSystemReportsWithItsClosingBackslash) {
  const struct {
    std::string tmp;
    std::string folder;
  } kCases[] = {
      {scratch.path() + "\\", scratch.path() + "\\"},
      {scratch.path(), scratch.path() + "\\"},
  };
  for (const auto& c : kCases) {
    TempFolderOverride tmp(c.tmp);
    char reported[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof reported, reported);
    SCOPED_TRACE(c.tmp);
    // GetTempPathA returns the length without the closing null, so the string takes just the path.
    EXPECT_EQ(platform::TempFolder(), std::string(reported, length));
    EXPECT_EQ(platform::TempFolder(), c.folder);
    EXPECT_EQ(GetTempFolder(), c.folder);
  }
}

TEST_F(FileLayerTest, SizesOf4GiBAndMoreKeepTheirHighPart) {
  const std::string path = scratch / "buyuk.zip";
  // 2^32 + 22 is 4294967318. If the high 32 bits were lost, the reported size would be 22.
  const std::uint64_t size = (std::uint64_t{1} << 32) + 22;
  {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    // Sparse, the file takes next to no disk space despite its size. The result is ignored because
    // a file system without sparse files can still hold it, only at full cost.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
  }
  {
    OpenedArchive archive;
    ASSERT_EQ(platform::OpenArchive(path, archive), platform::kErrorSuccess);
    std::uint64_t reported = 0;
    EXPECT_EQ(platform::FileSize(archive.file(), reported), platform::kErrorSuccess);
    EXPECT_EQ(reported, size);
  }
  platform::RemoveFile(path);
}

TEST_F(FileLayerTest, AFolderPathWithoutBackslashIsItsOwnSingleEntry) {
  MakeFolders(scratch / "Arsiv/Alt");
  MakeFolders(scratch / "Arsiv2");  // what "Arsiv*.*" would list too
  File("Arsiv.zip", "PK");
  platform::ListingEntry entry;
  ASSERT_EQ(platform::DescribeEntry(scratch / "Arsiv", entry), platform::kErrorSuccess);
  EXPECT_EQ(entry.name, "Arsiv");
  // The directory bit shows that the folder itself was described, not Arsiv.zip beside it.
  EXPECT_TRUE(entry.attributes & platform::kAttributeDirectory);
}

// Every entry of a folder, by name.
std::map<std::string, std::uint32_t> Entries(platform::Folder& folder) {
  std::map<std::string, std::uint32_t> seen;
  platform::ListingEntry entry;
  // Any code but success ends the loop, so the map holds what was read up to then.
  while (platform::ReadEntry(folder, entry) == platform::kErrorSuccess) {
    seen[entry.name] = entry.attributes;
  }
  return seen;
}

TEST_F(FileLayerTest, ADriveRootIsListedThroughStarDotStarWithoutDotEntries) {
  platform::Folder root;
  ASSERT_EQ(platform::OpenFolder("C:\\", true, root), platform::kErrorSuccess);
  const std::map<std::string, std::uint32_t> seen = Entries(root);
  EXPECT_EQ(seen.count("."), 0u);
  EXPECT_EQ(seen.count(".."), 0u);
  // The map compares names by case, while Windows does not, so both spellings are tried. If
  // neither is there, the second find gives end() and the assertion stops the test before the
  // iterator is used.
  const auto windows = seen.count("windows") ? seen.find("windows") : seen.find("Windows");
  ASSERT_NE(windows, seen.end());
  EXPECT_TRUE(windows->second & platform::kAttributeDirectory);
}

TEST_F(FileLayerTest, ListingsReportTheAttributeBitsAsTheyAre) {
  File("gizli.zip", "PK", kHidden | kSystem | kReadOnly | kArchive);
  MakeFolders(scratch / "Gizli");
  SetAttributes(scratch / "Gizli", kHidden | kSystem);

  platform::Folder folder;
  ASSERT_EQ(platform::OpenFolder(scratch.path() + "\\", true, folder), platform::kErrorSuccess);
  // Not const, because operator[] below needs to insert. A name that was not listed would come out
  // as 0 and fail its comparison.
  std::map<std::string, std::uint32_t> seen = Entries(folder);

  EXPECT_EQ(seen.count("."), 1u);
  EXPECT_EQ(seen.count(".."), 1u);
  EXPECT_EQ(seen["gizli.zip"], kHidden | kSystem | kReadOnly | kArchive);
  // Windows adds the directory bit itself; SetAttributes above passed only hidden and system.
  EXPECT_EQ(seen["Gizli"], kHidden | kSystem | FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileLayerTest, NothingToListGivesNoFolder) {
  // No path at all, then a missing path in both forms, without and with the closing backslash.
  for (const std::string& path : {std::string(), scratch / "yok", scratch / "yok\\"}) {
    platform::Folder folder;
    SCOPED_TRACE(path);
    EXPECT_NE(platform::OpenFolder(path, true, folder), platform::kErrorSuccess);
    EXPECT_FALSE(folder.IsOpen());
    platform::ListingEntry entry;
    EXPECT_NE(platform::DescribeEntry(path, entry), platform::kErrorSuccess);
  }
}

TEST_F(FileLayerTest, AHeldFolderCannotBeRenamedAndItsSubfoldersOpenThroughIt) {
  MakeFolders(scratch / "Arsiv/Alt");
  platform::Folder folder, sub;
  ASSERT_EQ(platform::OpenFolder(scratch / "Arsiv", false, folder), platform::kErrorSuccess);
  // The rename must fail because `folder` is still open; the subfolder is then opened by its name
  // alone, relative to that held folder.
  EXPECT_FALSE(MoveFileA((scratch / "Arsiv").c_str(), (scratch / "Tasindi").c_str()));
  ASSERT_EQ(platform::OpenSubfolder(folder, "Alt", sub), platform::kErrorSuccess);
  // Equal identities would mean that the parent had been opened again instead of Alt.
  EXPECT_FALSE(sub.identity() == folder.identity());
  EXPECT_EQ(Entries(sub).count("."), 1u);
  platform::Folder file;
  EXPECT_EQ(platform::OpenSubfolder(folder, "yok", file), platform::kErrorFileNotFound);
}

// Needs no files, hence no fixture. A colon ends a prefix as in "C:a.zip", where the name follows
// the drive directly. The forward slash does not count, though Windows accepts it in paths.
TEST(FileLayerPaths, BackslashAndColonEndThePrefix) {
  EXPECT_EQ(platform::PathSeparator(), '\\');
  EXPECT_TRUE(platform::EndsPathPrefix('\\'));
  EXPECT_TRUE(platform::EndsPathPrefix(':'));
  EXPECT_FALSE(platform::EndsPathPrefix('/'));
}

}  // namespace
