#include <gtest/gtest.h>

#include <cerrno>

#include "errno_to_windows.h"

TEST(WindowsErrorFromErrno, MapsTheKnownValuesToWindowsNumbers) {
  const struct {
    int errnoValue;
    std::int32_t windows;
  } kCases[] = {{ENOENT, 2},   {ENOTDIR, 3},        {EMFILE, 4},   {ENFILE, 4},
                {EACCES, 5},   {EPERM, 5},          {EROFS, 5},    {EBUSY, 32},
                {ETXTBSY, 32}, {ENOSPC, 112},       {EDQUOT, 112}, {EFBIG, 112},
                {EEXIST, 80},  {ENAMETOOLONG, 206}, {ELOOP, 1921}, {EIO, 1117}};
  for (const auto& c : kCases) EXPECT_EQ(WindowsErrorFromErrno(c.errnoValue), c.windows);
}

TEST(WindowsErrorFromErrno, MarksEveryOtherValueAsForeign) {
  EXPECT_EQ(WindowsErrorFromErrno(ECONNRESET), 0x20000000 + ECONNRESET);
  EXPECT_EQ(WindowsErrorFromErrno(0), 0x20000000);
}
