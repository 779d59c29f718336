// Saves a picture of the main window after a folder was chosen and a comment
// typed; the README shows it.
#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>

#include <cstdio>

#include "Unit1.h"
#include "application_setup.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  PrepareApplication(application);
  TForm1 form;
  form.BrowseForFolder = [] { return QString::fromUtf8("/home/kullanici/Arşiv/2003/Yedekler"); };
  form.show();
  form.SpeedButton1Click();
  form.Memo1->setPlainText(QString::fromUtf8("Bu arşiv 2003 yılının yedeklerindendir."));
  QApplication::processEvents();
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
