// The fonts of the windows, all with the Turkish character set, made once and
// kept for the program's life.
#pragma once

#include <windows.h>

struct FontLook {
  const char* face = "MS Sans Serif";
  int pixelHeight = 11;  // character height, 8 points at 96 dpi
  bool bold = false;
  bool underline = false;
};

// The same font for the same look, every time.
HFONT FontFor(const FontLook& look);

// "MS Sans Serif", 11 pixels, regular: what a control uses unless told otherwise.
HFONT WindowFont();
