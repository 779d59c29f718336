// The name of the writer's temporary file.
#pragma once

#include <cstdint>
#include <string>

// The system's temporary folder with its closing separator ("" if unknown).
std::string GetTempFolder();

// The number in upper-case hexadecimal, at least four digits: 10 -> "000A".
std::string RandomHexName(std::int32_t number);
