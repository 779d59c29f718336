// Windows only: native text to and from the UTF-16 of the console and the
// wide command line.
#pragma once

#include <string>

std::wstring NativeToWide(const std::string& native);
std::string WideToUtf8(const wchar_t* text, int size);
