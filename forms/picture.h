// The pictures that the windows show; each front end has them among its
// resources.
#pragma once

namespace forms {

enum class Picture : unsigned char {
  None,
  SizeGrip,      // 16 x 17, its bottom-left pixel's colour drawn transparent
  AboutPicture,  // the 32 x 33 JPEG of the About window
};

}  // namespace forms
