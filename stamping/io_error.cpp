/*
 * Turns an error number into a fixed English text once, when the exception is built; the number
 * and the archive's path travel beside it.
 */
#include "io_error.h"

#include "error_numbers.h"

std::string InOutErrorMessage(std::int32_t code) {
  using namespace platform;
  switch (code) {
    case kErrorFileNotFound:
      return "File not found";
    case kErrorPathNotFound:
      return "Invalid filename";
    case kErrorTooManyOpenFiles:
      return "Too many open files";
    case kErrorAccessDenied:
      return "File access denied";
    case kErrorReadBeyondEnd:
      return "Read beyond end of file";
    case kErrorRuntimeDiskFull:
      return "Disk full";
    case kErrorInvalidNumericInput:
      return "Invalid numeric input";
    default:
      // A number without a case keeps its decimal value in the text, so nothing is lost.
      return "I/O error " + std::to_string(code);
  }
}

// what() holds no path: whoever reports the error takes it from ArchivePath().
EInOutError::EInOutError(std::int32_t code, std::string archivePath)
    : std::runtime_error(InOutErrorMessage(code)),
      code_(code),
      archivePath_(std::move(archivePath)) {}
