#include "exact_ansi_text.h"

namespace {

constexpr UINT kWindows1254 = 1254;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// One character (a surrogate pair counts as one) appended in Windows-1254,
// or false when the code page has no byte for it.
bool AppendCharacter(const wchar_t* character, int units, std::string& bytes) {
  char converted[8];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kWindows1254, WC_NO_BEST_FIT_CHARS, character, units,
                                         converted, sizeof converted, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return false;
  bytes.append(converted, static_cast<std::size_t>(length));
  return true;
}

}  // namespace

ExactAnsiText ToWindows1254Exactly(const std::wstring& text) {
  ExactAnsiText result;
  for (std::size_t i = 0; i < text.size();) {
    const int units = IsHighSurrogate(text[i]) && i + 1 < text.size() ? 2 : 1;
    const std::wstring character = text.substr(i, static_cast<std::size_t>(units));
    if (!AppendCharacter(character.c_str(), units, result.bytes) &&
        result.missing.find(character) == std::wstring::npos) {
      result.missing += character;
    }
    i += static_cast<std::size_t>(units);
  }
  result.exact = result.missing.empty();
  if (!result.exact) result.bytes.clear();
  return result;
}

std::wstring WideWindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}
