#include "zip_comment_writer.h"

#include "file_system.h"
#include "io_error.h"
#include "program_values.h"
#include "report_lines.h"
#include "temp_names.h"

namespace {

using platform::ErrorCode;
using platform::kErrorSuccess;

[[noreturn]] void Fail(ErrorCode code, const std::string& archivePath) {
  throw EInOutError(code, archivePath);
}

// Creates the copy in the temporary folder under a fresh name; a name that
// already exists (ours from an earlier call in the same millisecond, or
// anybody's file or link) is never opened, and another number is drawn.
ErrorCode CreateInTempFolder(platform::TempCopy& copy) {
  const TempPlace place = CurrentTempPlace();
  TempNameGenerator names(place.seed);
  ErrorCode code = platform::kErrorFileExists;
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    code = platform::CreateTempCopy(place.folder + names.NextName(), copy);
    if (code != platform::kErrorFileExists) break;
  }
  return code;
}

// A copy that cannot take the archive's place from the temporary folder is
// copied once more, into a file beside the archive, which then takes it.
ErrorCode CommitThroughCopyBeside(platform::TempCopy& temp, const platform::OpenedArchive& archive,
                                  RunWindow& window) {
  platform::TempCopy beside;
  BlockCopy copy;
  ErrorCode code = platform::FileSize(temp.file(), copy.size);
  if (code == kErrorSuccess) code = platform::CreateCopyBeside(archive.path(), beside);
  if (code == kErrorSuccess) code = CopyBlocks(temp.file(), beside.file(), copy, window);
  if (code == kErrorSuccess) code = platform::CommitCopy(beside, archive.path(), archive.saved());
  return code;
}

ErrorCode Commit(platform::TempCopy& temp, const platform::OpenedArchive& archive,
                 RunWindow& window) {
  const ErrorCode code = platform::CommitCopy(temp, archive.path(), archive.saved());
  if (code != platform::kErrorNotSameDevice) return code;
  return CommitThroughCopyBeside(temp, archive, window);
}

}  // namespace

std::int32_t AddZipComment(const std::string& archivePath, const std::string& comment,
                           RunWindow& window) {
  platform::OpenedArchive archive;
  const ErrorCode openCode = platform::OpenArchive(archivePath, archive);
  if (openCode != kErrorSuccess) return openCode;

  BlockCopy copy;
  copy.comment = &comment;
  ErrorCode code = platform::FileSize(archive.file(), copy.size);
  if (code != kErrorSuccess) Fail(code, archivePath);
  platform::TempCopy temp;
  const ErrorCode createCode = CreateInTempFolder(temp);
  if (createCode != kErrorSuccess) return createCode;

  code = CopyBlocks(archive.file(), temp.file(), copy, window);
  if (code != kErrorSuccess) Fail(code, archivePath);
  code = archive.file().Close();
  if (code != kErrorSuccess) Fail(code, archivePath);
  const ErrorCode replaceCode = Commit(temp, archive, window);
  if (replaceCode != kErrorSuccess) return replaceCode;

  if (copy.placed) {
    ++RunCounters.CommentedCount;
  } else {
    window.AppendReportLine(NotCommentedLine(archivePath));
  }
  return 0;
}
