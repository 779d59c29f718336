#include "application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "classic_fonts.h"
#include "pictures.h"

namespace {

// Qt's own texts (the message boxes' buttons, the edit menus, the folder
// tree) in Turkish whatever the locale, since the whole interface is
// Turkish. Without the translation they stay English.
void LoadQtTurkish(QApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace

void PrepareApplication(QApplication& application) {
  QApplication::setApplicationDisplayName(QStringLiteral("Zelvora"));
  // Wayland desktops match the window to its menu entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("example.zelvora.Zelvora"));
  QApplication::setWindowIcon(ApplicationIcon());
  RegisterClassicFonts();
  LoadQtTurkish(application);
}
