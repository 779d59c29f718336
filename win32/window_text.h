// The text of a window or control, as the A calls give it (Windows-1254).
#pragma once

#include <windows.h>

#include <string>

std::string WindowText(HWND window);
