/*
 * Keeps the general font's family but fixes size, weight and slant.
 */
#include "window_font.h"

#include <QFontDatabase>

QFont WindowFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}
