// TForm3: the About window, with the program's name and version, a picture, a
// short note and the links to the maker's web site and mail address.
#pragma once

#include <windows.h>

#include "RUrllabel.h"
#include "form_window.h"

class TForm3 : public FormWindow {
 public:
  // Owned by the main window, which it enables again on "OK".
  explicit TForm3(HWND mainWindow);

  TRUrllabel* RUrllabel1;
  TRUrllabel* RUrllabel2;
  HWND Label3;
  HWND Label4;
  HWND SpeedButton1;
  HWND GroupBox1;
  HWND Memo1;
  HWND Label6;
  HWND Label1;
  HWND Label2;
  HWND Image2;
  HWND Image1;

  void SpeedButton1Click();
  // Every request to close the window is refused.
  void FormClose() {}

  // Shows the window, centred on the desktop the first time.
  void Show() { ShowWindowInPlace(); }

 protected:
  void CloseRequested() override { FormClose(); }
  // Enter and Escape press "OK", as a dialog's default and cancel button.
  bool KeyPressed(WPARAM key) override;

 private:
  HWND mainWindow_;
};

extern TForm3* Form3;
