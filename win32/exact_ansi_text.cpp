/*
 * Packs the result of an exact conversion of wide text into one struct, and reads a window's text
 * as wide characters.
 */
#include "exact_ansi_text.h"

#include "text_encoding_wide.h"

ExactAnsiText ToWindows1254Exactly(const std::wstring& text) {
  ExactAnsiText result;
  result.exact = WideToNativeExactly(text, result.bytes, result.missing);
  return result;
}

std::wstring WideWindowText(HWND window) {
  // The extra element takes the terminating null that GetWindowTextW writes; the resize below
  // drops it.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}
