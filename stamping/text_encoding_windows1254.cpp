// Native text on Windows is Windows-1254 already: the comment box's bytes are
// the comment's bytes. UTF-8 and UTF-16 meet it through the code page calls.
#include <windows.h>

#include "text_encoding.h"
#include "text_encoding_wide.h"

namespace {

constexpr UINT kNativeCodePage = 1254;

// The first call measures, the second fills. An empty result stands for empty input and for a
// failed conversion alike; a caller that must tell them apart looks at its input, as Utf8ToNative
// does.
std::wstring Widen(const std::string& text, UINT codePage, DWORD flags = 0) {
  // MultiByteToWideChar fails on a length of 0. With an explicit length it also neither expects
  // nor counts a terminating null.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(const wchar_t* text, int size, UINT codePage) {
  if (size <= 0) return {};
  // The two last arguments must be null for CP_UTF8, or the call fails.
  const int length = WideCharToMultiByte(codePage, 0, text, size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text, size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// One character (a surrogate pair counts as one) in Windows-1254, or false
// when the code page has no byte for it. No best-fit: "ā" never becomes "a".
bool NativeCharacter(const wchar_t* character, int units, std::string& native) {
  char bytes[8];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kNativeCodePage, WC_NO_BEST_FIT_CHARS, character, units,
                                         bytes, sizeof bytes, nullptr, &usedDefault);
  // A character without a byte does not make the call fail: it writes the default character and
  // sets usedDefault, so both are tested before anything is appended.
  if (length <= 0 || usedDefault) return false;
  native.append(bytes, static_cast<std::size_t>(length));
  return true;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

EncodedText NativeToWindows1254(const std::string& native) {
  EncodedText result;
  result.ok = true;
  result.bytes = native;
  return result;
}

bool WideToNativeExactly(const std::wstring& text, std::string& native, std::wstring& missing) {
  native.clear();
  missing.clear();
  for (std::size_t i = 0; i < text.size();) {
    // A high surrogate takes the next unit with it, so U+1F600 (D83D DE00) is one step of 2 units
    // and one entry in `missing`. At the very end it goes alone, which keeps the read inside the
    // text.
    const int units = IsHighSurrogate(text[i]) && i + 1 < text.size() ? 2 : 1;
    if (!NativeCharacter(text.data() + i, units, native)) {
      const std::wstring character = text.substr(i, static_cast<std::size_t>(units));
      if (missing.find(character) == std::wstring::npos) missing += character;
    }
    i += static_cast<std::size_t>(units);
  }
  // The loop goes on after a miss to collect the rest, so `native` may hold a text with gaps by
  // now.
  if (!missing.empty()) native.clear();
  return missing.empty();
}

bool Utf8ToNative(const std::string& utf8, std::string& native, std::string& missing) {
  native.clear();
  missing.clear();
  const std::wstring wide = Widen(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
  // Malformed UTF-8 returns false with `missing` still empty, which sets it apart from text with
  // characters that Windows-1254 lacks.
  if (wide.empty() && !utf8.empty()) return false;
  std::wstring missingWide;
  if (WideToNativeExactly(wide, native, missingWide)) return true;
  // These characters have no native form, so they are reported in UTF-8.
  missing = Narrow(missingWide.data(), static_cast<int>(missingWide.size()), CP_UTF8);
  return false;
}

std::string NativeToUtf8(const std::string& native) {
  const std::wstring wide = Widen(native, kNativeCodePage);
  return Narrow(wide.data(), static_cast<int>(wide.size()), CP_UTF8);
}

std::wstring NativeToWide(const std::string& native) { return Widen(native, kNativeCodePage); }

std::string WideToUtf8(const wchar_t* text, int size) { return Narrow(text, size, CP_UTF8); }

std::string WideToNative(const wchar_t* text, std::size_t size, bool& exact) {
  std::string native;
  exact = true;
  if (size == 0) return native;
  // Most names have a byte for every character: one call converts them.
  const int units = static_cast<int>(size);
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kNativeCodePage, WC_NO_BEST_FIT_CHARS, text, units,
                                         nullptr, 0, nullptr, &usedDefault);
  // This measuring call also tells whether any character lacks a byte. If one does, the loop below
  // converts character by character: "aā" becomes "a?" and `exact` turns false.
  if (length > 0 && !usedDefault) {
    native.resize(static_cast<std::size_t>(length));
    // The measuring call found no default character in this same text, so it is not asked for
    // again.
    WideCharToMultiByte(kNativeCodePage, WC_NO_BEST_FIT_CHARS, text, units, native.data(), length,
                        nullptr, nullptr);
    return native;
  }
  for (std::size_t i = 0; i < size;) {
    const int units = IsHighSurrogate(text[i]) && i + 1 < size ? 2 : 1;
    if (!NativeCharacter(text + i, units, native)) {
      // One "?" stands for the whole character, even when it is a surrogate pair.
      native += '?';
      exact = false;
    }
    i += static_cast<std::size_t>(units);
  }
  return native;
}
