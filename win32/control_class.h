// The window classes of our own controls: registered once, each window
// keeping the font it is given, as the system's controls do.
#pragma once

#include <windows.h>

void RegisterControlClass(const char* name, WNDPROC procedure, LPCSTR cursor);

// Answers WM_SETFONT and WM_GETFONT for a control of such a class; true when
// `message` was one of them, with its answer in `result`.
bool KeepsFont(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
