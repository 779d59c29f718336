// The About picture, a JPEG kept inside the program, decoded by the system's
// own picture loader (OleLoadPicture).
#pragma once

#include <cstddef>

#include "xpm_image.h"

// The pixels of a JPEG (or any picture the system's loader reads); an empty
// image when it cannot be decoded.
PixelImage DecodePicture(const unsigned char* data, std::size_t size);

PixelImage AboutPicture();
