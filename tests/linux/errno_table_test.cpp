#include <gtest/gtest.h>

#include <cerrno>

#include "errno_to_windows.h"

// The known values are checked where they matter, by the cases that meet
// them for real (a missing archive gives 2, a full disk 112, another user's
// archive 5); here only the numbers without a Windows counterpart.
TEST(WindowsErrorFromErrno, MarksEveryOtherValueAsForeign) {
  EXPECT_EQ(WindowsErrorFromErrno(ECONNRESET), 0x20000000 + ECONNRESET);
  EXPECT_EQ(WindowsErrorFromErrno(0), 0x20000000);
}
