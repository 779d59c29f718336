/*
 * Registers those listed font files that exist with Qt's font database, for this process only; the
 * application object must exist by then.
 */
#include "classic_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

namespace {

// Where Debian's fonts-wine installs its faces.
const char* const kClassicFaces[] = {
    "/usr/share/wine/fonts/ms_sans_serif.ttf",
};

}  // namespace

void RegisterClassicFonts() {
  for (const char* path : kClassicFaces) {
    const QString file = QString::fromLatin1(path);
    if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
  }
}
