/*
 * Turns a layout's picture value into pixels; None gives an empty image, which passes through
 * WithTransparentBackground unchanged.
 */
#include "window_pictures.h"

#include "about_picture.h"
#include "picture_control.h"

#include "size_grip.xpm"

PixelImage PictureFor(forms::Picture picture, bool transparent) {
  PixelImage image;
  switch (picture) {
    case forms::Picture::SizeGrip:
      image = ReadXpm(size_grip_xpm);
      break;
    case forms::Picture::AboutPicture:
      image = AboutPicture();
      break;
    case forms::Picture::None:
      break;
  }
  return transparent ? WithTransparentBackground(image) : image;
}
