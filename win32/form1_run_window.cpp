#include "form1_run_window.h"

#include "Unit1.h"
#include "exact_ansi_text.h"
#include "message_loop.h"
#include "window_text.h"

std::string Form1RunWindow::StartButtonCaption() const { return WindowText(form_.Button4); }

void Form1RunWindow::SetStartButtonCaption(const std::string& caption) {
  SetWindowTextA(form_.Button4, caption.c_str());
}

void Form1RunWindow::SetRunControlsEnabled(bool enabled) {
  EnableWindow(form_.Memo1, enabled);
  EnableWindow(form_.SpeedButton1, enabled);
  EnableWindow(form_.Button1, enabled);
  EnableWindow(form_.Button3, enabled);
}

// A multi-line edit gives its lines separated by CR LF already. The window
// starts no run with a comment that does not convert exactly.
std::string Form1RunWindow::CommentBoxText() const {
  return ToWindows1254Exactly(WideWindowText(form_.Memo1)).bytes;
}

std::string Form1RunWindow::PathCaption() const { return form_.PathLabel1->Caption(); }

void Form1RunWindow::SetPathCaption(const std::string& path) { form_.PathLabel1->SetCaption(path); }

void Form1RunWindow::ClearReport() { SetWindowTextA(form_.Memo2, ""); }

// Each line ends in CR LF, as a memo's lines do once added.
void Form1RunWindow::AppendReportLine(const std::string& line) {
  const int end = GetWindowTextLengthA(form_.Memo2);
  SendMessageA(form_.Memo2, EM_SETSEL, end, end);
  SendMessageA(form_.Memo2, EM_REPLACESEL, FALSE,
               reinterpret_cast<LPARAM>((line + "\r\n").c_str()));
}

void Form1RunWindow::ProcessPendingMessages() { ::ProcessPendingMessages(); }
