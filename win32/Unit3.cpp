/*
 * Builds the About window from its layout, owned by the main window, and returns there through
 * SpeedButton1Click.
 */
#include "Unit3.h"

#include "form3_layout.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(HWND mainWindow) : mainWindow_(mainWindow) {
  Build(forms::TForm3Layout(), mainWindow);
  RUrllabel1 = LinkLabel("RUrllabel1");
  RUrllabel2 = LinkLabel("RUrllabel2");
  Label3 = Control("Label3");
  Label4 = Control("Label4");
  SpeedButton1 = Control("SpeedButton1");
  GroupBox1 = Control("GroupBox1");
  Memo1 = Control("Memo1");
  Label6 = Control("Label6");
  Label1 = Control("Label1");
  Label2 = Control("Label2");
  Image2 = Control("Image2");
  Image1 = Control("Image1");
  OnClick(SpeedButton1, [this] { SpeedButton1Click(); });
}

void TForm3::SpeedButton1Click() {
  // The main window is enabled before this one hides; with its owner still disabled, Windows would
  // activate some other window.
  if (mainWindow_ != nullptr) EnableWindow(mainWindow_, TRUE);
  ShowWindow(Handle(), SW_HIDE);
}

// True means the key is used up, even when the window is hidden.
bool TForm3::KeyPressed(WPARAM key) {
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  if (IsWindowVisible(Handle())) SpeedButton1Click();
  return true;
}
