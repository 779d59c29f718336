// The maker's addresses, fixed when the program is built, and the trailer
// line that ends every comment.
#pragma once

#include <string>

extern const char* const MakerWebAddress;  // with its leading "http://"
extern const char* const MakerMailAddress;

// One blank, the web address in capitals, two blanks and
// "Bilginin gerçek adresi ...", as Windows-1254 bytes.
const std::string& CommentTrailer();
