#include "run_modes.h"

#include "program_values.h"

TRunModes RunModes;
TModeCounters ModeCounters;

std::string ZipCountsLine(std::int32_t zipFileCount) {
  const std::string found = "Bulunan " + std::to_string(zipFileCount) + " adet zip dosyasından, ";
  if (RunModes.comment == CommentMode::Strip) {
    return found + std::to_string(ModeCounters.StrippedCount) + " tanesinin yorumu silindi.";
  }
  return found + std::to_string(RunCounters.CommentedCount) + " tanesine yorum eklendi.";
}

std::int32_t FailedZipFileCount(std::int32_t zipFileCount) {
  return zipFileCount - RunCounters.CommentedCount - ModeCounters.StrippedCount -
         ModeCounters.NothingToStripCount;
}
