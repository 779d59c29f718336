// A font as a window's layout gives it: face name, size, style, colour and
// character set.
#pragma once

#include <string>

#include "colour.h"

namespace forms {

enum class CharacterSet : unsigned char { Default, Turkish };

struct Font {
  std::string face;
  int pointSize = 8;
  // The height of the characters in pixels at 96 dpi, without the leading
  // above them: 11 for 8 points.
  int characterHeight = 11;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Colour colour = System(SystemColour::WindowText);
  CharacterSet characterSet = CharacterSet::Default;
};

}  // namespace forms
