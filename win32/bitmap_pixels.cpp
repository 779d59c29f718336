/*
 * Asks GDI to convert a bitmap of whatever depth into 32-bit pixels in a buffer sized beforehand.
 */
#include "bitmap_pixels.h"

#include "owned_handles.h"

PixelImage PixelsOfBitmap(HBITMAP bitmap) {
  BITMAP shape{};
  if (GetObjectA(bitmap, sizeof shape, &shape) == 0 || shape.bmWidth <= 0 || shape.bmHeight <= 0) {
    return {};
  }
  PixelImage image;
  image.width = shape.bmWidth;
  image.height = shape.bmHeight;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  // A negative height asks for rows from the top; a positive one would give them bottom first.
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const WindowDc screen(nullptr);
  const int rows =
      GetDIBits(screen.get(), bitmap, 0, image.height, image.pixels.data(), &info, DIB_RGB_COLORS);
  // A partial copy is discarded.
  if (rows != image.height) return {};
  return image;
}
