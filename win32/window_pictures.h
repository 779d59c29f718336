// The pictures the layouts name, as pixels.
#pragma once

#include "picture.h"
#include "xpm_image.h"

// `transparent`: the bottom-left pixel's colour is left out when drawn.
PixelImage PictureFor(forms::Picture picture, bool transparent);
