#include "qt_font.h"

#include <QFontDatabase>
#include <QString>

#include "native_text.h"

namespace {

struct LookAlike {
  const char* face;
  const char* lookAlike;
};

const LookAlike kLookAlikes[] = {
    {"Comic Sans MS", "Comic Neue"},
};

QString InstalledFamily(const QString& face) {
  if (QFontDatabase::hasFamily(face)) return face;
  for (const LookAlike& l : kLookAlikes) {
    const QString lookAlike = QString::fromLatin1(l.lookAlike);
    if (face == QLatin1String(l.face) && QFontDatabase::hasFamily(lookAlike)) return lookAlike;
  }
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Windows makes a bold face out of a bitmap face that has none by drawing
// every character one pixel wider; Qt draws such a face regular. The extra
// pixel keeps at least the widths, and so where lines wrap, as on Windows.
bool IsBitmapFace(const QString& family) {
  return !QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isBitmapScalable(family);
}

}  // namespace

QFont QtFont(const forms::Font& font) {
  QFont qt;
  const QString family = InstalledFamily(FromNative(font.face));
  qt.setFamily(family);
  qt.setPixelSize(font.characterHeight);
  qt.setBold(font.bold);
  qt.setItalic(font.italic);
  qt.setUnderline(font.underline);
  if (font.bold && IsBitmapFace(family)) qt.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  return qt;
}
