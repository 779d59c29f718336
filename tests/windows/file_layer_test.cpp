// The Win32 file layer: what Windows refuses, attributes, listings, the
// temporary folder and the replace of an archive by its copy.
#include <gtest/gtest.h>

#include <map>

#include "file_system.h"
#include "scratch_folder.h"
#include "temp_file_name.h"
#include "windows_test_support.h"

namespace {

using platform::FileHandle;
using platform::SavedAttributes;

constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kSystem = FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kArchive = FILE_ATTRIBUTE_ARCHIVE;

class FileLayerTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearAttributesBelow(scratch.path()); }

  std::string File(const std::string& name, const std::string& bytes, DWORD attributes = 0) {
    const std::string path = scratch / name;
    WriteFileBytes(path, bytes);
    if (attributes != 0) SetAttributes(path, attributes);
    return path;
  }

  std::vector<std::string> LeftoverTempFiles() { return TempFilesIn(scratch.path()); }

  ScratchFolder scratch;
};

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
    FileHandle archive;
    SavedAttributes saved;
    EXPECT_EQ(platform::OpenArchive(c.path, archive, saved), c.code) << c.path;
    EXPECT_EQ(platform::LastError(), c.code) << c.path;
    EXPECT_FALSE(archive.IsOpen()) << c.path;
  }
}

TEST_F(FileLayerTest, AnArchiveHeldWithoutSharingGives32AndKeepsItsAttributes) {
  const DWORD before = kReadOnly | kHidden | kArchive;
  const std::string path = File("tutulan.zip", "PK", before);
  HeldFile other(path, GENERIC_READ, 0);
  ASSERT_TRUE(other.IsOpen());

  FileHandle archive;
  SavedAttributes saved;
  EXPECT_EQ(platform::OpenArchive(path, archive, saved), platform::kErrorSharingViolation);
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_EQ(AttributesOf(path), before);
}

TEST_F(FileLayerTest, AnOpenArchiveCarriesTheArchiveAttributeAloneUntilRestored) {
  const DWORD before = kReadOnly | kHidden | kSystem | kArchive;
  const std::string path = File("arsiv.zip", "PK", before);

  FileHandle archive;
  SavedAttributes saved;
  ASSERT_EQ(platform::OpenArchive(path, archive, saved), platform::kErrorSuccess);
  EXPECT_EQ(saved.word, before);
  EXPECT_EQ(AttributesOf(path), kArchive);
  EXPECT_TRUE(platform::CloseFile(archive));
  platform::RestoreArchiveAttributes(path, saved);
  EXPECT_EQ(AttributesOf(path), before);
}

TEST_F(FileLayerTest, AFolderLinkNamedLikeAnArchiveIsRefusedUntouched) {
  MakeFolders(scratch / "hedef");
  const std::string link = scratch / "bag.zip";
  const FolderLink made(link, scratch / "hedef");
  if (!made.Made()) GTEST_SKIP() << "no folder link can be made here";
  const DWORD before = AttributesOf(link);

  FileHandle archive;
  SavedAttributes saved;
  EXPECT_EQ(platform::OpenArchive(link, archive, saved), platform::kErrorCantResolveFilename);
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_EQ(AttributesOf(link), before);
  EXPECT_EQ(platform::ClassifyPath(link), platform::PathKind::Link);
}

TEST_F(FileLayerTest, CreateNewFileNeverReplacesWhatExists) {
  const std::string file = File("var.temp", "eski");
  MakeFolders(scratch / "klasor.temp");
  for (const std::string& path : {file, scratch / "klasor.temp"}) {
    FileHandle created;
    EXPECT_EQ(platform::CreateNewFile(path, created), platform::kErrorFileExists) << path;
    EXPECT_FALSE(created.IsOpen()) << path;
  }
  EXPECT_EQ(ReadFileBytes(file), "eski");

  FileHandle created;
  ASSERT_EQ(platform::CreateNewFile(scratch / "yeni.temp", created), platform::kErrorSuccess);
  std::uint32_t written = 0;
  EXPECT_TRUE(
      platform::WriteBlock(created, reinterpret_cast<const unsigned char*>("abc"), 3, written));
  EXPECT_EQ(written, 3u);
  EXPECT_TRUE(platform::CloseFile(created));
  EXPECT_EQ(ReadFileBytes(scratch / "yeni.temp"), "abc");
}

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
    EXPECT_EQ(platform::TempFolder(), std::string(reported, length)) << c.tmp;
    EXPECT_EQ(platform::TempFolder(), c.folder) << c.tmp;
    EXPECT_EQ(GetTempFolder(), c.folder) << c.tmp;
  }
}

TEST_F(FileLayerTest, SizesOf4GiBAndMoreKeepTheirHighPart) {
  const std::string path = scratch / "buyuk.zip";
  const std::uint64_t size = (std::uint64_t{1} << 32) + 22;
  {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
  }
  FileHandle archive;
  SavedAttributes saved;
  ASSERT_EQ(platform::OpenArchive(path, archive, saved), platform::kErrorSuccess);
  std::uint64_t reported = 0;
  EXPECT_TRUE(platform::FileSize(archive, reported));
  EXPECT_EQ(reported, size);
  platform::CloseFile(archive);
  platform::RemoveFile(path);
}

TEST_F(FileLayerTest, AFolderPathWithoutBackslashIsItsOwnSingleEntry) {
  MakeFolders(scratch / "Arsiv/Alt");
  MakeFolders(scratch / "Arsiv2");  // what "Arsiv*.*" would list too
  File("Arsiv.zip", "PK");
  platform::Listing listing;
  platform::ListingEntry entry;
  ASSERT_TRUE(platform::OpenListing(scratch / "Arsiv", false, listing, entry));
  EXPECT_EQ(entry.name, "Arsiv");
  EXPECT_TRUE(entry.attributes & platform::kAttributeDirectory);
  EXPECT_FALSE(platform::NextEntry(listing, entry));
  platform::CloseListing(listing);
  EXPECT_FALSE(listing.IsOpen());
}

TEST_F(FileLayerTest, ADriveRootIsListedThroughStarDotStarWithoutDotEntries) {
  platform::Listing listing;
  platform::ListingEntry entry;
  ASSERT_TRUE(platform::OpenListing("C:\\", true, listing, entry));
  bool sawWindows = false;
  do {
    EXPECT_NE(entry.name, ".");
    EXPECT_NE(entry.name, "..");
    if (entry.name == "windows" || entry.name == "Windows") {
      sawWindows = true;
      EXPECT_TRUE(entry.attributes & platform::kAttributeDirectory);
    }
  } while (platform::NextEntry(listing, entry));
  platform::CloseListing(listing);
  EXPECT_TRUE(sawWindows);
}

TEST_F(FileLayerTest, ListingsReportTheAttributeBitsAsTheyAre) {
  File("gizli.zip", "PK", kHidden | kSystem | kReadOnly | kArchive);
  MakeFolders(scratch / "Gizli");
  SetAttributes(scratch / "Gizli", kHidden | kSystem);

  platform::Listing listing;
  platform::ListingEntry entry;
  ASSERT_TRUE(platform::OpenListing(scratch.path() + "\\", true, listing, entry));
  std::map<std::string, std::uint32_t> seen;
  do seen[entry.name] = entry.attributes;
  while (platform::NextEntry(listing, entry));
  platform::CloseListing(listing);

  EXPECT_EQ(seen.count("."), 1u);
  EXPECT_EQ(seen.count(".."), 1u);
  EXPECT_EQ(seen["gizli.zip"], kHidden | kSystem | kReadOnly | kArchive);
  EXPECT_EQ(seen["Gizli"], kHidden | kSystem | FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileLayerTest, NothingToListGivesNoListing) {
  for (const std::string& path : {std::string(), scratch / "yok", scratch / "yok\\"}) {
    platform::Listing listing;
    platform::ListingEntry entry;
    EXPECT_FALSE(platform::OpenListing(path, !path.empty() && path.back() == '\\', listing, entry))
        << path;
    EXPECT_FALSE(listing.IsOpen()) << path;
  }
}

// Writes `bytes` into a new temporary file and closes nothing.
FileHandle TempCopy(const std::string& path, const std::string& bytes) {
  FileHandle temp;
  EXPECT_EQ(platform::CreateNewFile(path, temp), platform::kErrorSuccess);
  std::uint32_t written = 0;
  platform::WriteBlock(temp, reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<std::uint32_t>(bytes.size()), written);
  return temp;
}

// What the writer saves of an archive when it opens it for the copy.
SavedAttributes AsOpened(const std::string& archive) {
  FileHandle handle;
  SavedAttributes saved;
  EXPECT_EQ(platform::OpenArchive(archive, handle, saved), platform::kErrorSuccess);
  platform::CloseFile(handle);
  return saved;
}

TEST_F(FileLayerTest, TheCopyTakesTheArchivesPlaceWithTheSavedAttributes) {
  const DWORD before = kReadOnly | kHidden | kArchive;
  const std::string archive = File("arsiv.zip", "eski", before);
  SavedAttributes saved = AsOpened(archive);  // also leaves the archive attribute alone
  const std::string tempPath = scratch / "0001-VEXA.temp";
  FileHandle temp = TempCopy(tempPath, "yeni");

  bool consumed = false;
  EXPECT_EQ(platform::PutCopyInPlace(temp, tempPath, archive, saved, consumed),
            platform::kErrorSuccess);
  EXPECT_TRUE(consumed);
  EXPECT_FALSE(temp.IsOpen());
  EXPECT_EQ(ReadFileBytes(archive), "yeni");
  EXPECT_EQ(AttributesOf(archive), before);
  EXPECT_FALSE(PathExists(tempPath));
}

TEST_F(FileLayerTest, ACopyOnAnotherVolumeGoesBesideTheArchiveFirst) {
  const OtherVolumeFolder other;
  const std::string& otherVolume = other.path();
  if (otherVolume.empty()) GTEST_SKIP() << "ZELVORA_TEST_OTHER_VOLUME names no folder";
  const std::string archive = File("arsiv.zip", "eski");
  SavedAttributes saved = AsOpened(archive);
  saved.word = kHidden | kArchive;
  const std::string tempPath = otherVolume + "0002-VEXA.temp";
  FileHandle temp = TempCopy(tempPath, "yeni");

  bool consumed = true;
  EXPECT_EQ(platform::PutCopyInPlace(temp, tempPath, archive, saved, consumed),
            platform::kErrorSuccess);
  EXPECT_FALSE(consumed);
  EXPECT_EQ(ReadFileBytes(archive), "yeni");
  EXPECT_EQ(AttributesOf(archive), saved.word);
  EXPECT_TRUE(LeftoverTempFiles().empty());
  EXPECT_TRUE(platform::RemoveFile(tempPath));
}

TEST_F(FileLayerTest, AReplaceThatFailsLeavesTheArchiveAsItWas) {
  const std::string archive = File("arsiv.zip", "eski");
  SavedAttributes saved;
  saved.word = kArchive;
  const std::string tempPath = scratch / "0003-VEXA.temp";
  FileHandle temp = TempCopy(tempPath, "yeni");
  HeldFile reader(archive, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(reader.IsOpen());

  bool consumed = true;
  const platform::ErrorCode code =
      platform::PutCopyInPlace(temp, tempPath, archive, saved, consumed);
  EXPECT_NE(code, platform::kErrorSuccess);
  EXPECT_EQ(platform::LastError(), code);
  EXPECT_FALSE(consumed);
  EXPECT_FALSE(temp.IsOpen());
  EXPECT_EQ(ReadFileBytes(archive), "eski");
  EXPECT_TRUE(platform::RemoveFile(tempPath));
}

TEST(FileLayerPaths, BackslashAndColonEndThePrefix) {
  EXPECT_EQ(platform::PathSeparator(), '\\');
  EXPECT_TRUE(platform::EndsPathPrefix('\\'));
  EXPECT_TRUE(platform::EndsPathPrefix(':'));
  EXPECT_FALSE(platform::EndsPathPrefix('/'));
}

}  // namespace
