// Project1: the start-up of zelvora.exe. The main window is created first and
// so is the program's main window; About and Help follow, hidden, owned by it.
#include <ole2.h>
#include <windows.h>

#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "message_loop.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The folder browser and the picture loader are COM objects.
  OleInitialize(nullptr);
  SetKeyboardRouter(FormWindow::RouteKeyboard);
  int result = 0;
  {
    TForm1 form1;
    Form1 = &form1;
    TForm3 form3(form1.Handle());
    Form3 = &form3;
    TForm4 form4(form1.Handle());
    Form4 = &form4;

    form1.Show();
    result = RunMessageLoop();
    Form1 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
  }
  OleUninitialize();
  return result;
}
