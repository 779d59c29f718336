/*
 * Defines the two addresses and derives the trailer from the web address, so that a changed
 * address reaches both.
 */
#include "maker_addresses.h"

#include "text_encoding.h"

const char* const MakerWebAddress = "http://www.zelvora.example";
const char* const MakerMailAddress = "bilgi@zelvora.example";

namespace {

std::string AsciiUpperCase(std::string text) {
  for (char& c : text) {
    // Only a to z change; all other bytes pass as they are, whatever the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string MakeTrailer() {
  const std::string native =
      " " + AsciiUpperCase(MakerWebAddress) + "  " + "Bilginin gerçek adresi ...";
  return NativeToWindows1254(native).bytes;
}

}  // namespace

const std::string& CommentTrailer() {
  // Built at the first call and kept, so the returned reference stays valid for later callers.
  static const std::string trailer = MakeTrailer();
  return trailer;
}
