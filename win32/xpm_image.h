// Pictures kept as XPM text (the size grip, the application icon), read into
// plain pixels.
#pragma once

#include <cstdint>
#include <vector>

struct PixelImage {
  int width = 0;
  int height = 0;
  // 0xAARRGGBB, row by row from the top; alpha 0 where the picture has "None".
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads an XPM of one character per pixel with "#RRGGBB" or "None" colours;
// an empty image when the text is not of that form.
PixelImage ReadXpm(const char* const* xpm);
