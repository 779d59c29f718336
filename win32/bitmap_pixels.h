// The pixels of a bitmap as the system holds them, for pictures and icons.
#pragma once

#include <windows.h>

#include "xpm_image.h"

// The bitmap's own pixels, 32 bits each (alpha as stored), rows from the top;
// an empty image when the system cannot give them.
PixelImage PixelsOfBitmap(HBITMAP bitmap);
