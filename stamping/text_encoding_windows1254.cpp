// Native text on Windows is Windows-1254 already: the comment box's bytes are
// the comment's bytes.
#include "text_encoding.h"

EncodedText NativeToWindows1254(const std::string& native) {
  EncodedText result;
  result.ok = true;
  result.bytes = native;
  return result;
}
