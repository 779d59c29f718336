// TImage: a control that shows a picture, either stretched to fill the
// control or at its own size with its transparent pixels left out.
#pragma once

#include <windows.h>

#include "xpm_image.h"

extern const char* const kPictureClass;

void RegisterPictureClass();

// Gives the control its picture (copied). A stretched picture fills the
// control; otherwise pixels of alpha 0 let the window's face show through.
void SetPicture(HWND control, const PixelImage& picture, bool stretch);

// The picture that the control shows; empty before SetPicture.
const PixelImage& PictureOf(HWND control);

// The picture with every pixel of its bottom-left pixel's colour made
// transparent, as a picture "drawn transparent" is.
PixelImage WithTransparentBackground(PixelImage picture);
