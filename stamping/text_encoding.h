// Native text (UTF-8 on Linux) to the Windows-1254 bytes of a ZIP comment.
#pragma once

#include <string>

struct EncodedText {
  bool ok = false;
  std::string bytes;              // the Windows-1254 bytes, when ok
  bool invalidInput = false;      // the native text is not valid in its own encoding
  std::string missingCharacters;  // each character without a Windows-1254 byte, once, native
};

EncodedText NativeToWindows1254(const std::string& native);

// Whether a byte string is well-formed UTF-8 (for text read from outside).
bool IsValidUtf8(const std::string& text);
