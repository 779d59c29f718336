/*
 * Gives the temporary folder and pads a number to four hexadecimal digits, or more when it needs
 * them: 255 becomes "00FF".
 */
#include "temp_file_name.h"

#include <cstdio>

#include "file_system.h"

std::string GetTempFolder() { return platform::TempFolder(); }

std::string RandomHexName(std::int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(number));
  return text;
}
