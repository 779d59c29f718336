// Native text is UTF-8 here; iconv from the C library makes Windows-1254 of
// it for the comment.
#include <errno.h>
#include <iconv.h>

#include "text_encoding.h"

namespace {

// The text has passed IsValidUtf8 before it gets here, so the lead byte alone gives the length:
// 0xE2 gives 3.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

class Converter {
 public:
  Converter() : cd_(iconv_open("WINDOWS-1254", "UTF-8")) {}
  ~Converter() {
    // A failed iconv_open leaves no descriptor to close.
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the input, passing over (and collecting) every character that
  // Windows-1254 lacks.
  void Convert(const std::string& input, EncodedText& result) {
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::string output(input.size(), '\0');  // never longer than its UTF-8
    char* out = output.data();
    std::size_t outLeft = output.size();
    while (inLeft > 0) {
      if (iconv(cd_, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) break;
      // In valid UTF-8, EILSEQ means a character without a Windows-1254 byte, and iconv leaves
      // `in` at its first byte. Stepping over the whole sequence lets the next call resume at a
      // character boundary.
      if (errno != EILSEQ) break;
      const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(*in));
      const std::string character(in, length);
      // Both sides are whole UTF-8 sequences, so a match cannot begin in the middle of another
      // character.
      if (result.missingCharacters.find(character) == std::string::npos) {
        result.missingCharacters += character;
      }
      in += length;
      inLeft -= length;
    }
    // What is left of the buffer is cut off: "aş" is 3 bytes in and 2 out, so outLeft is 1 and the
    // size becomes 2.
    output.resize(output.size() - outLeft);
    result.bytes = std::move(output);
  }

 private:
  iconv_t cd_;
};

}  // namespace

EncodedText NativeToWindows1254(const std::string& native) {
  EncodedText result;
  if (!IsValidUtf8(native)) {
    result.invalidInput = true;
    return result;
  }
  Converter converter;
  if (!converter.ok()) {
    result.invalidInput = true;
    return result;
  }
  converter.Convert(native, result);
  result.ok = result.missingCharacters.empty();
  // The bytes gathered so far lack the characters passed over, so they are not handed out as a
  // comment.
  if (!result.ok) result.bytes.clear();
  return result;
}

bool Utf8ToNative(const std::string& utf8, std::string& native, std::string& missing) {
  native = utf8;
  missing.clear();
  return true;
}

std::string NativeToUtf8(const std::string& native) { return native; }
