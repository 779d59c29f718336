// A colour of a window or a control: one of the system's colours, the
// parent's colour, or red, green and blue.
#pragma once

#include <cstdint>

namespace forms {

enum class SystemColour : std::uint8_t {
  None,  // the colour is the red, green and blue given
  Parent,
  ButtonFace,
  WindowText,
  Menu,
};

struct Colour {
  SystemColour system = SystemColour::Parent;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return {SystemColour::None, red, green, blue};
}

constexpr Colour System(SystemColour colour) { return {colour, 0, 0, 0}; }

}  // namespace forms
