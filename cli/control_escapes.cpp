/*
 * Turns UTF-8 text into a form fit for display, walking it one character at a time and writing
 * control characters and malformed bytes as visible hex escapes.
 */
#include "control_escapes.h"

#include <cstdio>

#include "text_encoding.h"

namespace {

bool IsControl(const std::string& text, std::size_t at, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // A lead byte of C2 also begins printable characters, so the second byte decides: C2 85 is a
  // control, C2 A0 is not.
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  // U+0080 to U+009F, the C1 controls.
  return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

void AppendEscaped(std::string& out, const std::string& text, std::size_t at, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    // Four characters, such as \x1B, and the terminating NUL.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at + k]));
    out += escaped;
  }
}

}  // namespace

std::string EscapeControlCharacters(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Utf8CharacterLength(utf8, i);
    // Only the one bad byte is escaped, so a well-formed character right after it is still
    // recognised.
    if (length == 0) {
      AppendEscaped(out, utf8, i, 1);
      ++i;
      continue;
    }
    if (IsControl(utf8, i, length)) {
      AppendEscaped(out, utf8, i, length);
    } else {
      out.append(utf8, i, length);
    }
    i += length;
  }
  return out;
}
