/*
 * Enables the main window before hiding this one, since Windows cannot activate a disabled owner
 * and would pick another window.
 */
#include "Unit4.h"

#include "form4_layout.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(HWND mainWindow) : mainWindow_(mainWindow) {
  Build(forms::TForm4Layout(), mainWindow);
  Memo1 = Control("Memo1");
  SpeedButton1 = Control("SpeedButton1");
  OnClick(SpeedButton1, [this] { SpeedButton1Click(); });
}

void TForm4::ReturnToMainWindow() {
  if (mainWindow_ != nullptr) EnableWindow(mainWindow_, TRUE);
  ShowWindow(Handle(), SW_HIDE);
}
