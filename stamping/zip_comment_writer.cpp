#include "zip_comment_writer.h"

#include <new>

#include "comment_plan.h"
#include "file_system.h"
#include "io_error.h"
#include "run_modes.h"
#include "temp_names.h"
#include "zip_end_record.h"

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

// The copy goes beside the archive where the platform allows, and into the
// temporary folder otherwise.
ErrorCode CreateCopy(const platform::OpenedArchive& archive, platform::TempCopy& copy) {
  return platform::FirstCopyGoesBeside() ? platform::CreateCopyBeside(archive, copy)
                                         : CreateInTempFolder(copy);
}

// With --keep-date the copy takes the archive's modification time, after its
// last write.
ErrorCode KeepDate(platform::TempCopy& copy, const platform::OpenedArchive& archive) {
  if (!RunModes.keepDate) return kErrorSuccess;
  return platform::KeepModifiedTime(copy.file(), archive.saved());
}

// A copy that cannot take the archive's place from the temporary folder is
// copied once more, into a file beside the archive, which then takes it.
ErrorCode CommitThroughCopyBeside(platform::TempCopy& temp, const platform::OpenedArchive& archive,
                                  RunWindow& window) {
  platform::TempCopy beside;
  BlockCopy copy;
  ErrorCode code = platform::FileSize(temp.file(), copy.size);
  if (code == kErrorSuccess) code = platform::CreateCopyBeside(archive, beside);
  if (code == kErrorSuccess) code = CopyBlocks(temp.file(), beside.file(), copy, window);
  if (code == kErrorSuccess) code = KeepDate(beside, archive);
  if (code == kErrorSuccess) code = platform::CommitCopy(beside, archive);
  return code;
}

ErrorCode Commit(platform::TempCopy& temp, const platform::OpenedArchive& archive,
                 RunWindow& window) {
  const ErrorCode code = platform::CommitCopy(temp, archive);
  if (code != platform::kErrorNotSameDevice) return code;
  return CommitThroughCopyBeside(temp, archive, window);
}

// What becomes of the archive, decided from its end record before anything
// is copied.
CommentPlan PlanFor(platform::File& archive, std::uint64_t size, const std::string& comment,
                    const std::string& archivePath) {
  const ZipEndRecord record =
      LocateZipEndRecord(size, [&](std::uint64_t offset, std::uint32_t count, unsigned char* into) {
        std::uint32_t got = 0;
        const ErrorCode code = platform::ReadBlockAt(archive, offset, into, count, got);
        if (code != kErrorSuccess) Fail(code, archivePath);
        return got == count;
      });
  return PlanComment(record, RunModes.comment, comment);
}

ErrorCode Open(const std::string& archivePath, const platform::Folder* holder,
               platform::OpenedArchive& archive) {
  if (RunModes.dryRun) return platform::OpenArchiveToInspect(archivePath, archive, holder);
  return platform::OpenArchive(archivePath, archive, holder);
}

std::int32_t StampArchive(const std::string& archivePath, const std::string& comment,
                          RunWindow& window, const platform::Folder* holder) {
  platform::OpenedArchive archive;
  const ErrorCode openCode = Open(archivePath, holder, archive);
  if (openCode != kErrorSuccess) return openCode;

  BlockCopy copy;
  copy.toEndOfFile = true;
  ErrorCode code = platform::FileSize(archive.file(), copy.size);
  if (code != kErrorSuccess) Fail(code, archivePath);
  const CommentPlan plan = PlanFor(archive.file(), copy.size, comment, archivePath);
  if (RunModes.dryRun) {
    window.ProcessPendingMessages();
    CountOutcome(plan.outcome, archivePath, window);
    return 0;
  }
  if (plan.ChangesBytes()) {
    copy.ending = &plan.tail;
    copy.keptLength = plan.keptLength;
  }
  platform::TempCopy temp;
  const ErrorCode createCode = CreateCopy(archive, temp);
  if (createCode != kErrorSuccess) return createCode;

  code = CopyBlocks(archive.file(), temp.file(), copy, window);
  if (code != kErrorSuccess) Fail(code, archivePath);
  const ErrorCode carryCode = platform::CarryAttributes(archive, temp);
  if (carryCode != kErrorSuccess) return carryCode;
  const ErrorCode dateCode = KeepDate(temp, archive);
  if (dateCode != kErrorSuccess) return dateCode;
  code = archive.file().Close();
  if (code != kErrorSuccess) Fail(code, archivePath);
  const ErrorCode replaceCode = Commit(temp, archive, window);
  if (replaceCode != kErrorSuccess) return replaceCode;

  const bool asPlanned = copy.placed || !plan.ChangesBytes();
  CountOutcome(asPlanned ? plan.outcome : CommentOutcome::Refused, archivePath, window);
  return 0;
}

}  // namespace

std::int32_t AddZipComment(const std::string& archivePath, const std::string& comment,
                           RunWindow& window, const platform::Folder* holder) {
  // Memory that runs out ends the run like an I/O error, after the copy in
  // progress has gone with everything it held.
  try {
    return StampArchive(archivePath, comment, window, holder);
  } catch (const std::bad_alloc&) {
    throw EInOutError(platform::kErrorNotEnoughMemory, archivePath);
  }
}
