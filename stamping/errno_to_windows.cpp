#include "errno_to_windows.h"

#include <cerrno>

namespace {

struct Mapping {
  int errnoValue;
  std::int32_t windowsError;
};

constexpr Mapping kTable[] = {
    {ENOENT, 2},                                                       // ERROR_FILE_NOT_FOUND
    {ENOTDIR, 3},                                                      // ERROR_PATH_NOT_FOUND
    {EMFILE, 4},                                                       // ERROR_TOO_MANY_OPEN_FILES
    {ENFILE, 4},         {EACCES, 5},                                  // ERROR_ACCESS_DENIED
    {EPERM, 5},          {EROFS, 5},   {EISDIR, 5},      {ENOMEM, 8},  // ERROR_NOT_ENOUGH_MEMORY
    {EXDEV, 17},                                                       // ERROR_NOT_SAME_DEVICE
    {EBUSY, 32},                                                       // ERROR_SHARING_VIOLATION
    {ETXTBSY, 32},       {EEXIST, 80},                                 // ERROR_FILE_EXISTS
    {EINVAL, 87},                                                      // ERROR_INVALID_PARAMETER
    {ENOSPC, 112},                                                     // ERROR_DISK_FULL
    {EDQUOT, 112},       {EFBIG, 112}, {ENOTEMPTY, 145},               // ERROR_DIR_NOT_EMPTY
    {ENAMETOOLONG, 206},                                               // ERROR_FILENAME_EXCED_RANGE
    {EIO, 1117},                                                       // ERROR_IO_DEVICE
    {ELOOP, 1921},  // ERROR_CANT_RESOLVE_FILENAME
};

}  // namespace

std::int32_t WindowsErrorFromErrno(int errnoValue) {
  for (const Mapping& m : kTable) {
    if (m.errnoValue == errnoValue) return m.windowsError;
  }
  return kForeignErrorBase + errnoValue;
}
