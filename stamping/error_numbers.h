// The error numbers of this program: Windows' own numbering, on every
// platform, so that Report lines and messages read the same everywhere.
// Each number has one name here; the POSIX errno table, the messages of
// EInOutError and the file layers use these names.
#pragma once

#include <cstdint>

namespace platform {

using ErrorCode = std::int32_t;

enum : ErrorCode {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorNotEnoughMemory = 8,
  kErrorNotSameDevice = 17,  // the copy cannot take the archive's place from where it lies
  kErrorNoMoreFiles = 18,    // a listing has no further entry
  kErrorWriteProtect = 19,   // the medium or its file system takes no writes
  kErrorSharingViolation = 32,
  kErrorNotSupported = 50,  // the file system does not offer what the call needs
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorReadBeyondEnd = 100,  // the run-time library's numbers, for messages only
  kErrorRuntimeDiskFull = 101,
  kErrorInvalidNumericInput = 106,
  kErrorDiskFull = 112,
  kErrorDirectoryNotEmpty = 145,
  kErrorFilenameTooLong = 206,
  kErrorDevice = 1117,
  kErrorCantResolveFilename = 1921,  // a link that must not be followed
  kErrorCantAccessFile = 1920,       // not a file: a socket, a FIFO, a device
  kErrorLockViolation = 33,          // another run of this program works on the archive
};

}  // namespace platform
