/*
 * Runs the main window: the constructor builds the controls from the layout and ties the buttons
 * to their handlers. Choosing a folder fills ChosenFolder and enables Button4, whose clicks go to
 * startButton_, which decides about the run, the message and the closing. Help, About and the
 * folder browser work by disabling this window while they are open. Dialogs and quitting go
 * through replaceable functions that the constructor sets last.
 */
#include "Unit1.h"

#include <commctrl.h>
#include <windowsx.h>

#include <exception>

#include "Unit3.h"
#include "Unit4.h"
#include "application_title.h"
#include "chosen_folder.h"
#include "comment_text.h"
#include "exact_ansi_text.h"
#include "folder_browser.h"
#include "form1_layout.h"
#include "program_values.h"
#include "text_encoding_wide.h"

bool FirstMemoClick = true;
TForm1* Form1 = nullptr;

// The lambda reads DoubleClickTime only when it is called, so it may be handed over before that
// function is set below, and a later replacement takes effect. It must not be called before then,
// as an empty std::function throws.
TForm1::TForm1() : startButton_([this] { return std::chrono::milliseconds(DoubleClickTime()); }) {
  Build(forms::TForm1Layout(), nullptr);
  GroupBox1 = Control("GroupBox1");
  Button1 = Control("Button1");
  Button3 = Control("Button3");
  Button4 = Control("Button4");
  Panel1 = Control("Panel1");
  PathLabel1 = PathLabel("PathLabel1");
  SpeedButton1 = Control("SpeedButton1");
  GroupBox2 = Control("GroupBox2");
  PageControl1 = Control("PageControl1");
  Memo1 = Control("Memo1");
  Memo2 = Control("Memo2");
  Image1 = Control("Image1");
  Button2 = Control("Button2");

  OnClick(Button1, [this] { Button1Click(); });
  OnClick(SpeedButton1, [this] { SpeedButton1Click(); });
  OnClick(Button4, [this] { Button4Click(); });
  OnClick(Button3, [this] { Button3Click(); });
  OnClick(Button2, [this] { Button2Click(); });
  SetWindowSubclass(Memo1, CommentBoxProcedure, 1, reinterpret_cast<DWORD_PTR>(this));

  BrowseForFolder = [this] { return BrowseForFolderWithShell(Handle(), PathLabel1->Caption()); };
  ShowMessage = [this](UINT icon, const std::string& text) {
    MessageBoxA(Handle(), text.c_str(), ApplicationTitle().c_str(), MB_OK | icon);
  };
  ShowWideMessage = [this](const std::wstring& text) {
    MessageBoxW(Handle(), text.c_str(), NativeToWide(ApplicationTitle()).c_str(), MB_OK);
  };
  QuitApplication = [] { PostQuitMessage(0); };
  DoubleClickTime = [] { return GetDoubleClickTime(); };
}

// The subclass holds a pointer to this form, so it goes before the form does; procedure and id
// must match those of SetWindowSubclass.
TForm1::~TForm1() { RemoveWindowSubclass(Memo1, CommentBoxProcedure, 1); }

LRESULT CALLBACK TForm1::CommentBoxProcedure(HWND memo, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR form) {
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    const POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    reinterpret_cast<TForm1*>(form)->Memo1MouseDown(message, wParam, position);
  }
  // The press is passed on after the form has seen it, so the edit control still sets focus and
  // caret.
  return DefSubclassProc(memo, message, wParam, lParam);
}

void TForm1::Button1Click() { SendMessageA(Handle(), WM_CLOSE, 0, 0); }

void TForm1::SpeedButton1Click() {
  EnableWindow(Handle(), FALSE);
  std::string folder;
  try {
    folder = BrowseForFolder();
  } catch (const std::exception& error) {
    // This path returns early, so the window is enabled here, before the error is shown over it.
    EnableWindow(Handle(), TRUE);
    ShowError(error.what());
    return;
  }
  // An empty folder means cancel: the earlier choice, the label and Button4 stay as they were.
  if (!folder.empty()) {
    ChosenFolder = FolderToWalk(folder);
    PathLabel1->SetCaption(folder);
    EnableWindow(Button4, TRUE);
  }
  EnableWindow(Handle(), TRUE);
}

void TForm1::Button4Click() {
  // The comment is checked only when no run is in progress; a click during a run reaches
  // startButton_ whatever the box holds.
  if (!startButton_.RunInProgress() && !CommentBoxConverts()) return;
  const forms::StartButtonReaction reaction = startButton_.Click(runWindow_);
  if (reaction.message == forms::ClickMessage::Plain) {
    ShowMessage(0, reaction.text);
  } else if (reaction.message == forms::ClickMessage::Error) {
    ShowError(reaction.text);
  }
  if (reaction.close) CloseRequested();
}

// The comment box holds wide text, pasted letters of any script among it.
// A comment with a letter that Windows-1254 has no byte for is refused
// before anything is touched, naming each such letter once.
bool TForm1::CommentBoxConverts() {
  const ExactAnsiText box = ToWindows1254Exactly(WideWindowText(Memo1));
  if (box.exact) return true;
  // The missing letters have no byte in Windows-1254, so the refusal is widened and shown in a
  // wide message box.
  ShowWideMessage(NativeToWide(MissingCharactersRefusal("")) + box.missing);
  return false;
}

void TForm1::Button3Click() {
  if (Form3 == nullptr) return;
  EnableWindow(Handle(), FALSE);
  Form3->Show();
}

void TForm1::Memo1MouseDown(UINT, WPARAM, POINT) {
  // Only the first press empties the box; later ones leave the user's text alone.
  if (!FirstMemoClick) return;
  SetWindowTextA(Memo1, "");
  FirstMemoClick = false;
}

void TForm1::Button2Click() {
  if (Form4 == nullptr) return;
  EnableWindow(Handle(), FALSE);
  Form4->Show();
  SetForegroundWindow(Form4->Handle());
}

// Closing the main window ends the program; during a run, once the run has
// finished. While Help, About or the folder browser is open the window is
// disabled and takes no close, as it takes no other input.
void TForm1::CloseRequested() {
  if (!IsWindowEnabled(Handle())) return;
  // Hiding and quitting wait until startButton_ allows the close; a refused request changes
  // nothing here.
  if (!startButton_.MayClose()) return;
  ShowWindow(Handle(), SW_HIDE);
  QuitApplication();
}

void TForm1::ShowError(const std::string& what) { ShowMessage(MB_ICONERROR, what); }
