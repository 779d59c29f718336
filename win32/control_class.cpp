/*
 * Registers window classes for custom controls and answers the two font messages for their
 * windows. Both halves share one LONG_PTR of extra window bytes: registration reserves it, and
 * KeepsFont stores and reads the font handle there.
 */
#include "control_class.h"

#include <vector>

#include "owned_handles.h"

namespace {

constexpr int kFontSlot = 0;  // the window's extra bytes hold its font

std::vector<WindowClass>& ControlClasses() {
  static std::vector<WindowClass> classes;
  return classes;
}

}  // namespace

void RegisterControlClass(const char* name, WNDPROC procedure, LPCSTR cursor) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // A name that already resolves to a class is left as it is, so a repeated call changes nothing.
  if (GetClassInfoExA(GetModuleHandleA(nullptr), name, &windowClass)) return;
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = sizeof(LONG_PTR);
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, cursor);
  windowClass.lpszClassName = name;
  ControlClasses().emplace_back(windowClass);
}

bool KeepsFont(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_SETFONT) {
    SetWindowLongPtrA(control, kFontSlot, static_cast<LONG_PTR>(wParam));
    // The low word of lParam is the sender's redraw flag; without it the new font shows at the
    // next paint.
    if (LOWORD(lParam) != 0) InvalidateRect(control, nullptr, TRUE);
    result = 0;
    return true;
  }
  if (message == WM_GETFONT) {
    result = GetWindowLongPtrA(control, kFontSlot);
    return true;
  }
  return false;
}
