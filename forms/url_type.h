// The kinds of link that a link label opens.
#pragma once

#include <cstdint>

enum class TUrlType : std::uint8_t { Http = 0, Mail = 1, Ftp = 2, Custom = 3 };
