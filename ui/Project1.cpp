// Project1: the start-up of zelvora. The main window is created first and so
// is the application's main window; About and Help follow, hidden.
#include <QApplication>

#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "application_setup.h"

int main(int, char** argv) {
  // The program reads no command line, and neither does Qt: it is given the
  // program's name alone.
  int argumentCount = 1;
  QApplication application(argumentCount, argv);
  PrepareApplication(application);

  TForm1 form1;
  Form1 = &form1;
  TForm3 form3(&form1);
  Form3 = &form3;
  TForm4 form4(&form1);
  Form4 = &form4;

  form1.show();
  const int result = application.exec();
  Form1 = nullptr;
  Form3 = nullptr;
  Form4 = nullptr;
  return result;
}
