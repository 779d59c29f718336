/*
 * Checks how a number is spelled in a temporary name and that a file name can be appended directly
 * to the temporary folder.
 */
#include <gtest/gtest.h>

#include "file_system.h"
#include "temp_file_name.h"

// Four digits are a minimum, not a fixed width.
TEST(RandomHexName, WritesAtLeastFourUpperCaseDigits) {
  const struct {
    std::int32_t number;
    const char* name;
  } kCases[] = {{0, "0000"},      {10, "000A"},      {0xBEEF, "BEEF"},
                {65536, "10000"}, {999998, "F423E"}, {0xABCDEF, "ABCDEF"}};
  for (const auto& c : kCases) EXPECT_EQ(RandomHexName(c.number), c.name) << c.number;
}

TEST(GetTempFolder, EndsInTheSeparator) {
  const std::string folder = GetTempFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), platform::PathSeparator());
}
