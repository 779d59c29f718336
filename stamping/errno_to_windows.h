// The one table from POSIX errno values to the Windows error numbers that
// Report lines and messages show.
#pragma once

#include <cstdint>

// Known values map to their Windows counterparts (ENOENT 2, EACCES 5, ENOSPC
// 112, ...). Any other value v is reported as 0x20000000 + v (536870912 + v):
// bit 29 marks an error number that is not Windows' own, so it never passes
// for one, and the errno value can still be read off its low bits.
std::int32_t WindowsErrorFromErrno(int errnoValue);

constexpr std::int32_t kForeignErrorBase = 0x20000000;
