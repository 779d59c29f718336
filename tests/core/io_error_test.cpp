/*
 * Pins the wording an I/O error number turns into, first through the bare lookup and then through
 * the exception that carries it with the archive's path.
 */
#include <gtest/gtest.h>

#include "io_error.h"

// Unlisted numbers, negative ones too, fall back to the number itself in the text.
TEST(InOutErrorMessage, GivesTheTextOfEachKnownNumberAndTheNumberOtherwise) {
  const struct {
    std::int32_t code;
    const char* message;
  } kCases[] = {
      {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {112, "I/O error 112"},           {32, "I/O error 32"},
      {-7, "I/O error -7"},
  };
  for (const auto& c : kCases) EXPECT_EQ(InOutErrorMessage(c.code), c.message) << c.code;
}

TEST(EInOutError, CarriesItsNumberPathAndMessage) {
  const EInOutError error(5, "arsiv.zip");
  EXPECT_EQ(error.Code(), 5);
  EXPECT_EQ(error.ArchivePath(), "arsiv.zip");
  EXPECT_STREQ(error.what(), "File access denied");
}
