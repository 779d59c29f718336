// TForm1: the main window, in which the user chooses the folder, types the
// comment, starts and stops a run, reads the report and opens Help and About.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "Pathlab.h"
#include "form1_run_window.h"
#include "form_window.h"
#include "start_button.h"

// The comment box has not yet received a mouse press.
extern bool FirstMemoClick;

class TForm1 : public FormWindow {
 public:
  TForm1();
  ~TForm1() override;

  HWND GroupBox1;
  HWND Button1;
  HWND Button3;
  HWND Button4;
  HWND Panel1;
  TPathLabel* PathLabel1;
  HWND SpeedButton1;
  HWND GroupBox2;
  HWND PageControl1;
  HWND Memo1;
  HWND Memo2;
  HWND Image1;
  HWND Button2;

  void Button1Click();
  void SpeedButton1Click();
  void Button4Click();
  void Button3Click();
  void Memo1MouseDown(UINT button, WPARAM keys, POINT position);
  void Button2Click();

  // Shows the window, centred on the primary screen the first time.
  void Show() { ShowWindowInPlace(); }

  // The outside world, replaceable so that no test waits on a dialog.
  // The folder browser: the chosen folder, or "" on cancel.
  std::function<std::string()> BrowseForFolder;
  // A message box over this window (MB_ICONERROR or 0), titled like the program.
  std::function<void(UINT icon, const std::string& text)> ShowMessage;
  // A plain message box over this window for text that Windows-1254 cannot
  // hold.
  std::function<void(const std::wstring& text)> ShowWideMessage;
  // Asks the program to end (posts WM_QUIT).
  std::function<void()> QuitApplication;
  // The system's double-click time in milliseconds (GetDoubleClickTime).
  std::function<UINT()> DoubleClickTime;

 protected:
  void CloseRequested() override;

 private:
  static LRESULT CALLBACK CommentBoxProcedure(HWND memo, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR id, DWORD_PTR form);
  void ShowError(const std::string& what);
  bool CommentBoxConverts();

  Form1RunWindow runWindow_{*this};
  forms::StartButton startButton_;
};

// The main window, created first at start-up.
extern TForm1* Form1;
