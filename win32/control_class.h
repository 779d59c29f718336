// Registers the window class of one of our own controls, once.
#pragma once

#include <windows.h>

// `extraBytes`: room for values kept with each window (GetWindowLongPtr).
void RegisterControlClass(const char* name, WNDPROC procedure, int extraBytes, LPCSTR cursor);
