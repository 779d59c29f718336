#include "zip_comment_writer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "comment_text.h"
#include "file_system.h"
#include "io_error.h"
#include "program_values.h"
#include "temp_file_name.h"

namespace {

using platform::FileHandle;
using platform::SavedAttributes;

constexpr std::uint32_t kEndRecordSize = 22;  // end of central directory, without comment
constexpr unsigned kTempNameAttempts = 100;
const char* const kTempSuffix = "-VEXA.temp";

std::uint32_t MillisecondsSinceMidnightUtc() {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(sinceEpoch.count() % (24LL * 60 * 60 * 1000));
}

class TempNames {
 public:
  TempNames() : generator_(MillisecondsSinceMidnightUtc()), numbers_(0, 999998) {}

  std::string Next() {
    return GetTempFolder() + platform::PathSeparator() + RandomHexName(numbers_(generator_)) +
           kTempSuffix;
  }

 private:
  std::minstd_rand generator_;
  std::uniform_int_distribution<std::int32_t> numbers_;
};

// Creates the temporary file under a fresh name; a name that already exists
// (ours from an earlier call in the same millisecond, or anybody's file or
// link) is never opened, and another number is drawn.
platform::ErrorCode CreateTempFile(TempNames& names, std::string& path, FileHandle& file) {
  platform::ErrorCode code = platform::kErrorFileExists;
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    path = names.Next();
    code = platform::CreateNewFile(path, file);
    if (code != platform::kErrorFileExists) break;
  }
  return code;
}

// Everything one call holds while it copies. Whatever way the copy is left
// before the copy is in place, the files are closed, the temporary file goes
// and the archive keeps its content and gets its attributes back.
class CopyInProgress {
 public:
  CopyInProgress(const std::string& archivePath, FileHandle archive, const SavedAttributes& saved)
      : archivePath_(archivePath), archive_(archive), saved_(saved) {}

  CopyInProgress(const CopyInProgress&) = delete;
  CopyInProgress& operator=(const CopyInProgress&) = delete;

  ~CopyInProgress() {
    if (archive_.IsOpen()) platform::CloseFile(archive_);
    if (temp_.IsOpen()) platform::CloseFile(temp_);
    if (tempExists_) platform::RemoveFile(tempPath_);
    if (restoreAttributes_) platform::RestoreArchiveAttributes(archivePath_, saved_);
  }

  FileHandle& archive() { return archive_; }
  FileHandle& temp() { return temp_; }

  [[noreturn]] void Fail(platform::ErrorCode code) { throw EInOutError(code, archivePath_); }
  [[noreturn]] void FailWithLastError() { Fail(platform::LastError()); }

  platform::ErrorCode CreateTemp() {
    TempNames names;
    const platform::ErrorCode code = CreateTempFile(names, tempPath_, temp_);
    tempExists_ = code == platform::kErrorSuccess;
    return code;
  }

  void CloseArchive() {
    if (!platform::CloseFile(archive_)) FailWithLastError();
  }

  platform::ErrorCode PutInPlace(RunWindow& window) {
    bool consumed = false;
    const platform::ErrorCode code =
        platform::PutCopyInPlace(temp_, tempPath_, archivePath_, saved_, consumed,
                                 [&window] { window.ProcessPendingMessages(); });
    tempExists_ = !consumed;
    restoreAttributes_ = code != platform::kErrorSuccess;
    return code;
  }

 private:
  std::string archivePath_;
  FileHandle archive_;
  FileHandle temp_;
  std::string tempPath_;
  SavedAttributes saved_;
  bool tempExists_ = false;
  bool restoreAttributes_ = true;
};

bool EndsWithEmptyComment(const unsigned char* block, std::uint32_t n) {
  if (n < kEndRecordSize) return false;
  const unsigned char* record = block + n - kEndRecordSize;
  static const unsigned char kSignature[4] = {0x50, 0x4B, 0x05, 0x06};
  return std::memcmp(record, kSignature, 4) == 0 && block[n - 2] == 0 && block[n - 1] == 0;
}

// Blocks are at most the buffer's size; the read before the last is shortened
// when needed so that the whole end record always arrives in one block.
std::uint32_t NextReadSize(std::uint64_t total, std::uint64_t size, std::uint32_t capacity) {
  if (total >= size) return capacity;
  const std::uint64_t remaining = size - total;
  if (remaining <= capacity) return static_cast<std::uint32_t>(remaining);
  if (remaining - capacity < kEndRecordSize) {
    return static_cast<std::uint32_t>(remaining - kEndRecordSize);
  }
  return capacity;
}

// Copies the archive into the temporary file block by block, and places the
// comment behind the last block when the archive ends in a record without one.
bool CopyWithComment(CopyInProgress& copy, std::uint64_t size, const std::string& comment,
                     RunWindow& window) {
  const auto capacity =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(size, kEndRecordSize, kCopyBlockSize));
  std::vector<unsigned char> buffer(capacity + comment.size());
  std::uint64_t total = 0;
  for (;;) {
    std::uint32_t n = 0;
    if (!platform::ReadBlock(copy.archive(), buffer.data(), NextReadSize(total, size, capacity),
                             n)) {
      copy.FailWithLastError();
    }
    window.ProcessPendingMessages();
    total += n;
    const bool placed = total == size && comment.size() <= kMaxCommentBytes &&
                        EndsWithEmptyComment(buffer.data(), n);
    if (placed) {
      const auto length = static_cast<std::uint32_t>(comment.size());
      buffer[n - 2] = static_cast<unsigned char>(length & 0xFF);
      buffer[n - 1] = static_cast<unsigned char>(length >> 8);
      std::memcpy(buffer.data() + n, comment.data(), length);
      n += length;
    }
    std::uint32_t written = 0;
    if (!platform::WriteBlock(copy.temp(), buffer.data(), n, written)) copy.FailWithLastError();
    if (written != n) copy.Fail(platform::kErrorDiskFull);
    if (placed) return true;
    if (n == 0) return false;
  }
}

}  // namespace

std::int32_t AddZipComment(const std::string& archivePath, const std::string& comment,
                           RunWindow& window) {
  FileHandle archive;
  SavedAttributes saved;
  const platform::ErrorCode openCode = platform::OpenArchive(archivePath, archive, saved);
  if (openCode != platform::kErrorSuccess) return openCode;

  CopyInProgress copy(archivePath, archive, saved);
  std::uint64_t size = 0;
  if (!platform::FileSize(copy.archive(), size)) copy.FailWithLastError();
  const platform::ErrorCode createCode = copy.CreateTemp();
  if (createCode != platform::kErrorSuccess) return createCode;

  const bool placed = CopyWithComment(copy, size, comment, window);
  copy.CloseArchive();
  const platform::ErrorCode replaceCode = copy.PutInPlace(window);
  if (replaceCode != platform::kErrorSuccess) return replaceCode;

  if (placed) {
    ++RunCounters.CommentedCount;
  } else {
    window.AppendReportLine(archivePath + " - Başarısız !");
  }
  return 0;
}
