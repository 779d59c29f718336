/*
 * Defines the shared fonts; MemoFont starts from WindowFont, so a new face or size reaches both.
 */
#include "window_font.h"

namespace forms {

Font WindowFont() {
  Font font;
  font.face = "MS Sans Serif";
  font.pointSize = 8;
  font.characterHeight = 11;
  return font;
}

Font MemoFont() {
  Font font = WindowFont();
  font.bold = true;
  font.colour = Rgb(255, 255, 255);
  return font;
}

}  // namespace forms
