// The one border of text encodings. Native text is UTF-8 on Linux and
// Windows-1254 on Windows; the comment is always Windows-1254; the command
// line, comment files and the windows' widgets speak UTF-8 (or UTF-16, on
// the Windows console: text_encoding_wide.h).
#pragma once

#include <string>

struct EncodedText {
  bool ok = false;
  std::string bytes;              // the Windows-1254 bytes, when ok
  bool invalidInput = false;      // the native text is not valid in its own encoding
  std::string missingCharacters;  // each character without a Windows-1254 byte, once, native
};

// Native text to the Windows-1254 bytes of a ZIP comment.
EncodedText NativeToWindows1254(const std::string& native);

// UTF-8 text to native text. False when a character has no native form or
// the text is no UTF-8; `missing` then lists the characters without a native
// form once each, as UTF-8.
bool Utf8ToNative(const std::string& utf8, std::string& native, std::string& missing);

// Native text to UTF-8.
std::string NativeToUtf8(const std::string& native);

// Whether a byte string is well-formed UTF-8 (for text read from outside).
bool IsValidUtf8(const std::string& text);
// The length of the well-formed UTF-8 character at `at` (which must lie in
// the text), 0 when the bytes there are none.
std::size_t Utf8CharacterLength(const std::string& text, std::size_t at);
