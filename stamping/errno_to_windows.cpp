/*
 * Turns an errno value into a Windows error number by scanning a small fixed table from the top,
 * with a computed fallback for values it lacks.
 */
#include "errno_to_windows.h"

#include <cerrno>

#include "error_numbers.h"

namespace {

using namespace platform;

struct Mapping {
  int errnoValue;
  ErrorCode windowsError;
};

// Several errno values share one number, so the result cannot be turned back: EACCES, EPERM and
// EISDIR all give 5.
constexpr Mapping kTable[] = {
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EROFS, kErrorWriteProtect},
    {EISDIR, kErrorAccessDenied},
    {ENOMEM, kErrorNotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {EBUSY, kErrorSharingViolation},
    {ETXTBSY, kErrorSharingViolation},
    {EEXIST, kErrorFileExists},
    {EINVAL, kErrorInvalidParameter},
    {ENOSYS, kErrorNotSupported},
    {EOPNOTSUPP, kErrorNotSupported},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {EFBIG, kErrorDiskFull},
    {ENOTEMPTY, kErrorDirectoryNotEmpty},
    {ENAMETOOLONG, kErrorFilenameTooLong},
    {EIO, kErrorDevice},
    {ELOOP, kErrorCantResolveFilename},
};

}  // namespace

std::int32_t WindowsErrorFromErrno(int errnoValue) {
  for (const Mapping& m : kTable) {
    if (m.errnoValue == errnoValue) return m.windowsError;
  }
  // Errno 32 has no row on Linux and gives 536870944; returned bare, it would read as
  // kErrorSharingViolation. Even 0 comes back nonzero.
  return kForeignErrorBase + errnoValue;
}
