/*
 * Pins how temporary names are spelled, drawn from a seed and recognised again, and that the
 * temporary folder ends in a separator.
 */
#include <gtest/gtest.h>

#include "file_system.h"
#include "temp_names.h"

// Short numbers are padded with zeros, longer ones are never cut: 65536 keeps all five digits.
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

TEST(TempNameGenerator, OneSeedGivesOneSequenceOfHexNames) {
  TempNameGenerator first(4242), second(4242), other(4243);
  bool differs = false;
  for (int draw = 0; draw < 20; ++draw) {
    SCOPED_TRACE(draw);
    const std::string name = first.NextName();
    EXPECT_EQ(second.NextName(), name);
    // Two seeds may give the same name in a single draw, so one difference within the twenty is
    // enough.
    differs = differs || other.NextName() != name;
    ASSERT_TRUE(name.size() == 14 || name.size() == 15) << name;  // 4 or 5 digits + suffix
    EXPECT_TRUE(IsTempName(name));
    // "-VEXA.temp" has ten characters, so the first non-hex character must be its hyphen, ten from
    // the end.
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), name.size() - 10) << name;
  }
  EXPECT_TRUE(differs);
}

TEST(TempNames, BothFormsAreTempNamesAndNothingElseIs) {
  EXPECT_EQ(BesideName(1234, 7), ".1234-7-VEXA.temp");
  EXPECT_TRUE(IsTempName(BesideName(1, 0)));
  EXPECT_TRUE(IsTempName("F423E-VEXA.temp"));
  EXPECT_FALSE(IsTempName("arsiv.zip"));
  // The suffix has to end the name; containing it is not enough.
  EXPECT_FALSE(IsTempName("F423E-VEXA.temp.zip"));
}
