#include "qt_font.h"

#include <QFontDatabase>
#include <QGuiApplication>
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

// The scalable faces drawn with the metrics of a bitmap face, as Windows
// puts them in its place at more than 96 dots per inch.
const LookAlike kScalableForms[] = {
    {"MS Sans Serif", "Microsoft Sans Serif"},
};

QString InstalledFamily(const QString& face) {
  if (QFontDatabase::hasFamily(face)) return face;
  for (const LookAlike& l : kLookAlikes) {
    QString lookAlike = QString::fromLatin1(l.lookAlike);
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

// A bitmap face is drawn at its own pixels whatever the scale: on a screen
// of more than one device pixel per pixel its text would be tiny. There the
// scalable face of the same metrics takes its place, else the general font.
QString FamilyAtScreenScale(const QString& family) {
  if (!IsBitmapFace(family) || qGuiApp == nullptr || qGuiApp->devicePixelRatio() <= 1.0) {
    return family;
  }
  for (const LookAlike& l : kScalableForms) {
    QString scalable = QString::fromLatin1(l.lookAlike);
    if (family == QLatin1String(l.face) && QFontDatabase::hasFamily(scalable)) return scalable;
  }
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

}  // namespace

QFont QtFont(const forms::Font& font) {
  QFont qt;
  const QString family = FamilyAtScreenScale(InstalledFamily(FromNative(font.face)));
  qt.setFamily(family);
  qt.setPixelSize(font.characterHeight);
  qt.setBold(font.bold);
  qt.setItalic(font.italic);
  qt.setUnderline(font.underline);
  if (font.bold && IsBitmapFace(family)) qt.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  return qt;
}
