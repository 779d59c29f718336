/*
 * Parses XPM text in its own order: the header, the colour lines, then the pixel rows, each
 * character looked up in the palette. A line that fails a check gives an empty image, not a
 * partial one.
 */
#include "xpm_image.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

bool ReadColour(const char* line, char& key, std::uint32_t& argb) {
  key = line[0];
  // The search starts after the key, which may itself be a space. The line ". c #102030" gives '.'
  // and 0xFF102030.
  const char* c = std::strstr(line + 1, " c ");
  if (c == nullptr) return false;
  c += 3;
  if (std::strcmp(c, "None") == 0) {
    argb = 0;
    return true;
  }
  unsigned rgb = 0;
  if (std::sscanf(c, "#%6x", &rgb) != 1) return false;
  argb = 0xFF000000u | rgb;
  return true;
}

}  // namespace

PixelImage ReadXpm(const char* const* xpm) {
  int width = 0, height = 0, colours = 0, perPixel = 0;
  if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 ||
      perPixel != 1 || width <= 0 || height <= 0) {
    return {};
  }
  std::map<char, std::uint32_t> palette;
  for (int i = 0; i < colours; ++i) {
    char key = 0;
    std::uint32_t argb = 0;
    if (!ReadColour(xpm[1 + i], key, argb)) return {};
    palette[key] = argb;
  }
  PixelImage image;
  image.width = width;
  image.height = height;
  image.pixels.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Rows follow the header and the colours: with 2 colours, row 0 is xpm[3].
    const char* row = xpm[1 + colours + y];
    if (static_cast<int>(std::strlen(row)) != width) return {};
    for (int x = 0; x < width; ++x) {
      const auto colour = palette.find(row[x]);
      if (colour == palette.end()) return {};
      image.pixels.push_back(colour->second);
    }
  }
  return image;
}
