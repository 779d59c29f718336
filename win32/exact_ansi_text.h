// Wide text in Windows-1254 only where every character has a byte of its
// own there: no best-fit letter ("ā" never becomes "a") and no "?".
#pragma once

#include <windows.h>

#include <string>

struct ExactAnsiText {
  bool exact = false;
  std::string bytes;     // the Windows-1254 bytes, when exact
  std::wstring missing;  // each character without a byte, once, in the order met
};

ExactAnsiText ToWindows1254Exactly(const std::wstring& text);

// The whole text of a control as wide text, whatever the control holds.
std::wstring WideWindowText(HWND window);
