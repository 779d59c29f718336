/*
 * Draws the link label and turns its mouse messages into hover changes and clicks. The window
 * procedure finds the TRUrllabel through the pointer that the constructor stores in the control's
 * user data, and calls its methods. These keep two states, inside_ for the pointer and pressed_
 * for the button. A completed click builds the link from the type, URL, prefix and subject and
 * hands it to OpenLink.
 */
#include "RUrllabel.h"

#include "control_class.h"

#include <shellapi.h>
#include <windowsx.h>

#include "application_title.h"
#include "link_building.h"
#include "owned_handles.h"
#include "window_text.h"

const char* const kLinkLabelClass = "TRUrllabel";

namespace {

// Null before a TRUrllabel has taken the control and after it has gone; callers must check.
TRUrllabel* LabelOf(HWND control) {
  return reinterpret_cast<TRUrllabel*>(GetWindowLongPtrA(control, GWLP_USERDATA));
}

void OpenWithShell(const std::string& link) {
  ShellExecuteA(GetDesktopWindow(), "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ShowPlainMessage(const std::string& text) {
  MessageBoxA(GetActiveWindow(), text.c_str(), ApplicationTitle().c_str(), MB_OK);
}

void Paint(HWND control) {
  const PaintDc painting(control);
  const HDC dc = painting.get();
  RECT area;
  GetClientRect(control, &area);
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  const auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  const SelectedObject selected(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const TRUrllabel* label = LabelOf(control);
  SetTextColor(dc, label != nullptr ? label->FontColor() : TRUrllabel::kLinkColor);
  const std::string text = WindowText(control);
  DrawTextA(dc, text.c_str(), -1, &area, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT CALLBACK LinkLabelProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT font = 0;
  if (KeepsFont(control, message, wParam, lParam, font)) return font;
  TRUrllabel* label = LabelOf(control);
  switch (message) {
    case WM_PAINT:
      Paint(control);
      return 0;
    // Reports the background as erased, since Paint fills the whole area itself; erasing first
    // would only flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      SetCursor(LoadCursor(nullptr, IDC_HAND));
      return TRUE;
    case WM_MOUSEMOVE:
      if (label != nullptr) label->MouseEntered();
      return 0;
    case WM_MOUSELEAVE:
      if (label != nullptr) label->MouseLeft();
      return 0;
    case WM_LBUTTONDOWN:
      if (label != nullptr) label->LeftButtonPressed();
      return 0;
    case WM_LBUTTONUP:
      if (label != nullptr) label->LeftButtonReleased({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CAPTURECHANGED:
      // The capture went elsewhere, so the press is dropped: (-1, -1) lies outside the client area
      // and cannot count as a click.
      if (label != nullptr && reinterpret_cast<HWND>(lParam) != control) {
        label->LeftButtonReleased({-1, -1});
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(control, message, wParam, lParam);
}

}  // namespace

void RegisterLinkLabelClass() {
  RegisterControlClass(kLinkLabelClass, LinkLabelProcedure, IDC_HAND);
}

TRUrllabel::TRUrllabel(HWND label)
    : OpenLink(OpenWithShell), ShowMessage(ShowPlainMessage), label_(label) {
  SetWindowLongPtrA(label_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Clears the pointer so that later messages to the control do not reach a destroyed object.
TRUrllabel::~TRUrllabel() { SetWindowLongPtrA(label_, GWLP_USERDATA, 0); }

void TRUrllabel::SetMailSubject(const std::string& subject) {
  // The type must be set to Mail before the subject; otherwise the old subject stays.
  if (urlType_ != TUrlType::Mail) {
    ShowMessage("Must be only on MAIL type");
    return;
  }
  mailSubject_ = subject;
}

void TRUrllabel::SetURL(const std::string& url) {
  if (url != url_) url_ = url;
}

void TRUrllabel::SetFontColor(COLORREF colour) {
  fontColor_ = colour;
  InvalidateRect(label_, nullptr, TRUE);
}

void TRUrllabel::Click() { OpenLink(forms::LinkOf(urlType_, url_, customUrlType_, mailSubject_)); }

void TRUrllabel::LeftButtonPressed() {
  pressed_ = true;
  SetCapture(label_);  // the release comes here also off the label
}

// pressed_ is cleared before the capture is released, because ReleaseCapture sends
// WM_CAPTURECHANGED at once and so enters this method again. That inner call finds no press and
// opens nothing, while click keeps the answer for the outer one.
void TRUrllabel::LeftButtonReleased(POINT position) {
  const bool click = pressed_;
  pressed_ = false;
  if (GetCapture() == label_) ReleaseCapture();
  RECT area{};
  GetClientRect(label_, &area);
  if (click && PtInRect(&area, position)) Click();
}

void TRUrllabel::MouseEntered() {
  // Mouse moves keep arriving while the pointer is over the label; only the first one counts as an
  // entry.
  if (inside_) return;
  inside_ = true;
  // A request for WM_MOUSELEAVE is used up when the message comes, so each entry makes a new one.
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, label_, 0};
  TrackMouseEvent(&track);
  if (detectMouse_) SetFontColor(activeColor_);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TRUrllabel::MouseLeft() {
  if (!inside_) return;
  inside_ = false;
  if (detectMouse_) SetFontColor(kLinkColor);
  if (OnMouseLeave) OnMouseLeave(this);
}
