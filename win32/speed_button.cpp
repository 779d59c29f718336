/*
 * Implements a button window class that draws itself and turns mouse input into BN_CLICKED for its
 * parent. Each button keeps two flags on GWLP_USERDATA, pressed and inside; the mouse messages
 * change them and invalidate, and Paint derives the border and caption offset from them. Capture
 * links a press to its release, so a click counts only when both happen over the button. BM_CLICK
 * skips the flags and notifies the parent directly.
 */
#include "speed_button.h"

#include "control_class.h"
#include "owned_handles.h"

#include <windowsx.h>

#include <memory>

const char* const kSpeedButtonClass = "TSpeedButton";

namespace {

struct ButtonState {
  bool pressed = false;  // the left button went down over it and is held
  bool inside = false;   // the pointer is over it
};

ButtonState& StateOf(HWND button) {
  return *reinterpret_cast<ButtonState*>(GetWindowLongPtrA(button, GWLP_USERDATA));
}

bool IsFlat(HWND button) { return (GetWindowLongA(button, GWL_STYLE) & kSpeedButtonFlat) != 0; }

void DrawCaption(HWND button, HDC dc, RECT area, bool down) {
  char caption[128] = {};
  GetWindowTextA(button, caption, sizeof caption);
  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0));
  // The old font goes back in when this function returns, before the caller's PaintDc ends the
  // painting.
  const SelectedObject selected(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  if (down) OffsetRect(&area, 1, 1);
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  if (IsWindowEnabled(button)) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, caption, -1, &area, format);
  } else {
    // Disabled: embossed, a light copy below and to the right of a grey one.
    RECT light = area;
    OffsetRect(&light, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(dc, caption, -1, &light, format);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextA(dc, caption, -1, &area, format);
  }
}

void Paint(HWND button) {
  const PaintDc painting(button);
  const HDC dc = painting.get();
  RECT area;
  GetClientRect(button, &area);
  const ButtonState& state = StateOf(button);
  // Dragging off a held button draws it up again, and dragging back draws it down, because pressed
  // survives while inside changes.
  const bool down = state.pressed && state.inside;
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  if (down) {
    DrawEdge(dc, &area, IsFlat(button) ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
  } else if (!IsFlat(button)) {
    DrawEdge(dc, &area, EDGE_RAISED, BF_RECT);
  } else if (state.inside && IsWindowEnabled(button)) {
    DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
  }
  DrawCaption(button, dc, area, down);
}

void NotifyClick(HWND button) {
  // BM_CLICK arrives here without passing the enabled test of WM_LBUTTONDOWN, and a button may be
  // disabled while it is held.
  if (!IsWindowEnabled(button)) return;
  SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void SetInside(HWND button, bool inside) {
  ButtonState& state = StateOf(button);
  if (state.inside == inside) return;
  state.inside = inside;
  if (inside) {
    // A TME_LEAVE request is used up by the one WM_MOUSELEAVE it produces, so it is made anew at
    // each entry. The early return above keeps ordinary moves within the button from repainting
    // it.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
    TrackMouseEvent(&track);
  }
  InvalidateRect(button, nullptr, FALSE);
}

bool Contains(HWND button, LPARAM position) {
  RECT area;
  GetClientRect(button, &area);
  // The signed macros matter under capture, when positions can lie left of or above the button: x
  // = -5 would read as 65531 through LOWORD.
  const POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  return PtInRect(&area, point) != FALSE;
}

LRESULT CALLBACK SpeedButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT font = 0;
  if (KeepsFont(button, message, wParam, lParam, font)) return font;
  switch (message) {
    case WM_NCCREATE:
      // The button holds its state from here to WM_NCDESTROY.
      SetWindowLongPtrA(button, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(std::make_unique<ButtonState>().release()));
      break;
    case WM_NCDESTROY:
      std::unique_ptr<ButtonState>(&StateOf(button)).reset();
      SetWindowLongPtrA(button, GWLP_USERDATA, 0);
      break;
    case WM_SETFOCUS:
      // It never keeps the focus: whoever had it gets it back.
      if (wParam != 0) SetFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_PAINT:
      Paint(button);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT:
    case WM_ENABLE:
      // Invalidating ahead of DefWindowProcA is early enough: it only marks the area, and the
      // WM_PAINT that follows reads the new text.
      InvalidateRect(button, nullptr, FALSE);
      break;
    case WM_LBUTTONDOWN:
      if (!IsWindowEnabled(button)) return 0;
      StateOf(button).pressed = true;
      SetInside(button, true);
      // With the capture, moves and the release arrive here even when the pointer is outside,
      // which lets a release elsewhere cancel the click.
      SetCapture(button);
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      SetInside(button, Contains(button, lParam));
      return 0;
    case WM_MOUSELEAVE:
      SetInside(button, false);
      return 0;
    case WM_LBUTTONUP: {
      ButtonState& state = StateOf(button);
      // Decided before ReleaseCapture, which sends WM_CAPTURECHANGED to this same procedure and so
      // clears pressed.
      const bool click = state.pressed && Contains(button, lParam);
      state.pressed = false;
      if (GetCapture() == button) ReleaseCapture();
      InvalidateRect(button, nullptr, FALSE);
      // The parent is told last, once the flags and the capture are settled, as its handler may
      // run any code; the state is not touched afterwards.
      if (click) NotifyClick(button);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window abandons the press, so a later release is no click.
      StateOf(button).pressed = false;
      InvalidateRect(button, nullptr, FALSE);
      return 0;
    case BM_CLICK:
      NotifyClick(button);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(button, message, wParam, lParam);
}

}  // namespace

void RegisterSpeedButtonClass() {
  RegisterControlClass(kSpeedButtonClass, SpeedButtonProcedure, IDC_ARROW);
}
