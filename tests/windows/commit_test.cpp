// The commit of a copy on Windows: the copy takes the archive's place with
// its attributes, from the temporary folder or from beside the archive, and
// another program's change in the last moment or a folder swapped for a link
// is never undone or followed.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "commit_hook.h"
#include "file_system.h"
#include "scratch_folder.h"
#include "windows_test_support.h"

namespace {

using platform::OpenedArchive;
using platform::TempCopy;

constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kArchive = FILE_ATTRIBUTE_ARCHIVE;

// Where the copy is made before it takes the archive's place.
enum class CopyPlace { TempFolder, Beside };

class CommitTest : public ::testing::Test {
 protected:
  CommitTest() {
    MakeFolders(folder);
    MakeFolders(tempFolder);
  }
  void TearDown() override { ClearAttributesBelow(scratch.path()); }

  std::string Put(const std::string& path, const std::string& bytes, DWORD attributes = 0) {
    WriteFileBytes(path, bytes);
    if (attributes != 0) SetAttributes(path, attributes);
    return path;
  }

  // Opens the archive as the writer does, and closes its file as the writer
  // does before the commit.
  void OpenForCommit(const std::string& path, OpenedArchive& archive) {
    ASSERT_EQ(platform::OpenArchive(path, archive), platform::kErrorSuccess);
    ASSERT_EQ(archive.file().Close(), platform::kErrorSuccess);
  }

  // A complete copy that holds `bytes`, made where `place` says.
  void MakeCopy(CopyPlace place, const OpenedArchive& archive, const std::string& bytes,
                TempCopy& copy) {
    const platform::ErrorCode created =
        place == CopyPlace::Beside
            ? platform::CreateCopyBeside(archive, copy)
            : platform::CreateTempCopy(tempFolder + "\\0001-VEXA.temp", copy);
    ASSERT_EQ(created, platform::kErrorSuccess);
    std::uint32_t written = 0;
    ASSERT_EQ(
        platform::WriteBlock(copy.file(), reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<std::uint32_t>(bytes.size()), written),
        platform::kErrorSuccess);
  }

  // Neither copy nor anything else of the run is left anywhere.
  void ExpectNothingLeft(const std::string& archiveFolder) {
    EXPECT_TRUE(TempFilesIn(archiveFolder).empty());
    EXPECT_TRUE(ListedNames(tempFolder).empty());
  }

  ScratchFolder scratch;
  const std::string folder = scratch / "Arsiv";
  const std::string archive = folder + "\\a.zip";
  const std::string tempFolder = scratch / "tmp";
};

const char* PlaceName(CopyPlace place) {
  return place == CopyPlace::Beside ? "beside the archive" : "in the temporary folder";
}

TEST_F(CommitTest, TheCopyTakesTheArchivesPlaceWithTheSavedAttributes) {
  for (const CopyPlace place : {CopyPlace::TempFolder, CopyPlace::Beside}) {
    SCOPED_TRACE(PlaceName(place));
    const DWORD before = kReadOnly | kHidden | kArchive;
    Put(archive, "eski", before);
    {
      OpenedArchive opened;
      OpenForCommit(archive, opened);
      TempCopy copy;
      MakeCopy(place, opened, "yeni", copy);

      EXPECT_EQ(platform::CommitCopy(copy, opened), platform::kErrorSuccess);
      EXPECT_TRUE(copy.committed());
      EXPECT_FALSE(copy.file().IsOpen());
    }
    EXPECT_EQ(ReadFileBytes(archive), "yeni");
    EXPECT_EQ(AttributesOf(archive), before);
    ExpectNothingLeft(folder);
    SetAttributes(archive, FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(CommitTest, ACopyOnAnotherVolumeIsLeftForTheCopyBesideTheArchive) {
  const OtherVolumeFolder other;
  const std::string& otherVolume = other.path();
  if (otherVolume.empty()) GTEST_SKIP() << "ZELVORA_TEST_OTHER_VOLUME names no folder";
  Put(archive, "eski");
  const std::string tempPath = otherVolume + "0002-VEXA.temp";
  {
    OpenedArchive opened;
    OpenForCommit(archive, opened);
    TempCopy temp;
    ASSERT_EQ(platform::CreateTempCopy(tempPath, temp), platform::kErrorSuccess);
    std::uint32_t written = 0;
    platform::WriteBlock(temp.file(), reinterpret_cast<const unsigned char*>("yeni"), 4, written);

    EXPECT_EQ(platform::CommitCopy(temp, opened), platform::kErrorNotSameDevice);
    EXPECT_FALSE(temp.committed());
    unsigned char bytes[8];
    std::uint32_t got = 0;
    EXPECT_EQ(platform::ReadBlock(temp.file(), bytes, sizeof bytes, got), platform::kErrorSuccess);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), got), "yeni");
    EXPECT_EQ(ReadFileBytes(archive), "eski");
  }
  EXPECT_FALSE(PathExists(tempPath));
}

TEST_F(CommitTest, AReplaceThatFailsLeavesTheArchiveAsItWasAndNothingBehind) {
  for (const CopyPlace place : {CopyPlace::TempFolder, CopyPlace::Beside}) {
    SCOPED_TRACE(PlaceName(place));
    const DWORD before = kHidden | kArchive;
    Put(archive, "eski", before);
    {
      OpenedArchive opened;
      OpenForCommit(archive, opened);
      TempCopy copy;
      MakeCopy(place, opened, "yeni", copy);
      // Windows replaces no file that is open, whatever its sharing.
      HeldFile reader(archive, GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
      ASSERT_TRUE(reader.IsOpen());

      EXPECT_NE(platform::CommitCopy(copy, opened), platform::kErrorSuccess);
      EXPECT_FALSE(copy.committed());
    }
    EXPECT_EQ(ReadFileBytes(archive), "eski");
    EXPECT_EQ(AttributesOf(archive), before);
    ExpectNothingLeft(folder);
    SetAttributes(archive, FILE_ATTRIBUTE_NORMAL);
  }
}

// Another program's change to the archive or its folder while the commit
// holds it checked, right before the replace.
struct Scene {
  std::string folder, archive, elsewhere;
  std::optional<FolderLink> link;
};

bool Overwrite(const std::string& path, const std::string& bytes) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  return CloseHandle(file) && written == bytes.size();
}

struct LastMoment {
  const char* name;
  // Makes the change; whether it took effect.
  bool (*change)(Scene& scene);
  // What must hold afterwards once it took effect.
  void (*expectKept)(const Scene& scene);
};

const LastMoment kLastMoments[] = {
    {"WrittenInPlace", [](Scene& s) { return Overwrite(s.archive, "neu"); },
     [](const Scene& s) { EXPECT_EQ(ReadFileBytes(s.archive), "neu"); }},
    {"SavedOverItByARename",
     [](Scene& s) {
       WriteFileBytes(s.elsewhere, "neu");
       return MoveFileExA(s.elsewhere.c_str(), s.archive.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
     },
     [](const Scene& s) { EXPECT_EQ(ReadFileBytes(s.archive), "neu"); }},
    {"MovedAway",
     [](Scene& s) { return MoveFileExA(s.archive.c_str(), s.elsewhere.c_str(), 0) != 0; },
     [](const Scene& s) {
       EXPECT_FALSE(PathExists(s.archive));
       EXPECT_EQ(ReadFileBytes(s.elsewhere), "eski");
     }},
    {"FolderSwappedForALink",
     [](Scene& s) {
       if (!MoveFileExA(s.folder.c_str(), s.elsewhere.c_str(), 0)) return false;
       s.link.emplace(s.folder, s.elsewhere);
       return true;
     },
     [](const Scene& s) { EXPECT_EQ(ReadFileBytes(s.elsewhere + "\\a.zip"), "eski"); }},
};

void PrintTo(const LastMoment& moment, std::ostream* out) { *out << moment.name; }
void PrintTo(CopyPlace place, std::ostream* out) { *out << PlaceName(place); }

class LastMomentTest : public CommitTest,
                       public ::testing::WithParamInterface<std::tuple<LastMoment, CopyPlace>> {};

struct CommitHookScope {
  CommitHookScope(platform::CommitHook hook, void* context) {
    platform::SetCommitHook(hook, context);
  }
  ~CommitHookScope() { platform::SetCommitHook(nullptr, nullptr); }
};

// Whatever another program did in the last moment stands: the commit fails
// and leaves it, or the program was refused and the copy is in place.
TEST_P(LastMomentTest, IsNeverUndoneByTheReplace) {
  const auto& [moment, place] = GetParam();
  const DWORD before = kHidden | kArchive;
  Put(archive, "eski", before);
  struct Race {
    const LastMoment* moment;
    Scene scene;
    bool changed = false;
  } race{&moment, {folder, archive, scratch / "baska", std::nullopt}};
  platform::ErrorCode code = platform::kErrorSuccess;
  {
    OpenedArchive opened;
    OpenForCommit(archive, opened);
    TempCopy copy;
    MakeCopy(place, opened, "yeni", copy);
    const CommitHookScope hook(
        [](void* context) {
          auto* r = static_cast<Race*>(context);
          r->changed = r->moment->change(r->scene);
        },
        &race);
    code = platform::CommitCopy(copy, opened);
  }
  if (race.changed) {
    EXPECT_NE(code, platform::kErrorSuccess);
    moment.expectKept(race.scene);
  } else {
    EXPECT_EQ(code, platform::kErrorSuccess);
    EXPECT_EQ(ReadFileBytes(archive), "yeni");
    EXPECT_EQ(AttributesOf(archive), before);
  }
  ExpectNothingLeft(race.changed && race.scene.link ? race.scene.elsewhere : folder);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LastMomentTest,
    ::testing::Combine(::testing::ValuesIn(kLastMoments),
                       ::testing::Values(CopyPlace::TempFolder, CopyPlace::Beside)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == CopyPlace::Beside ? "CopyBeside" : "CopyInTempFolder");
    });

// The archive's folder is held from the open to the commit: nobody can move
// it away and put a link in its place while the archive is copied, and the
// copy takes the place of the archive that was opened.
TEST_F(CommitTest, TheArchivesFolderCannotBeSwappedForALinkWhileTheArchiveIsCopied) {
  const std::string moved = scratch / "Arsiv.eski";
  Put(archive, "eski", kHidden | kArchive);
  {
    OpenedArchive opened;
    OpenForCommit(archive, opened);
    TempCopy copy;
    MakeCopy(CopyPlace::TempFolder, opened, "yeni", copy);
    EXPECT_FALSE(MoveFileExA(folder.c_str(), moved.c_str(), 0));

    EXPECT_EQ(platform::CommitCopy(copy, opened), platform::kErrorSuccess);
  }
  EXPECT_EQ(ReadFileBytes(archive), "yeni");
  EXPECT_EQ(AttributesOf(archive), kHidden | kArchive);
  EXPECT_EQ(GetFileAttributesA(moved.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
