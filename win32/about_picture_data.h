// The bytes of resources/about/about_picture.jpg, compiled in by the build.
#pragma once

#include <cstddef>

extern const unsigned char kAboutPictureJpeg[];
extern const std::size_t kAboutPictureJpegSize;
