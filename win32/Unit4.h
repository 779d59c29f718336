// TForm4: the Help window with the fixed help text.
#pragma once

#include <windows.h>

#include "form_window.h"

class TForm4 : public FormWindow {
 public:
  // Owned by the main window, which it enables again on "Tamam" or a close.
  explicit TForm4(HWND mainWindow);

  HWND Memo1;
  HWND SpeedButton1;

  void SpeedButton1Click() { ReturnToMainWindow(); }
  // A close completes as a hide: the window lives on.
  void FormClose() { ReturnToMainWindow(); }

  // Shows the window, centred on the primary screen the first time.
  void Show() { ShowWindowInPlace(); }

 protected:
  void CloseRequested() override { FormClose(); }

 private:
  void ReturnToMainWindow();

  HWND mainWindow_;
};

extern TForm4* Form4;
