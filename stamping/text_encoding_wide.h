// Windows only: native text to and from the UTF-16 of the console, the wide
// command line and the file system's names.
#pragma once

#include <string>

std::wstring NativeToWide(const std::string& native);
std::string WideToUtf8(const wchar_t* text, int size);
// UTF-16 text as native text: a character that Windows-1254 has no byte for
// becomes its replacement character, "?", and `exact` turns false.
std::string WideToNative(const wchar_t* text, std::size_t size, bool& exact);
// Wide text as native text only where every character has a byte of its own
// in Windows-1254 (no best-fit letter, no "?"). Otherwise false, `native`
// empty, and each character without a byte in `missing`, once, in the order
// met.
bool WideToNativeExactly(const std::wstring& text, std::string& native, std::wstring& missing);
