#include "about_picture.h"

#include <ole2.h>
#include <olectl.h>
#include <windows.h>

#include <cstring>

#include "about_picture_data.h"

namespace {

// A stream over a copy of the bytes, which the stream frees when released.
IStream* StreamOver(const unsigned char* data, std::size_t size) {
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return nullptr;
  void* bytes = GlobalLock(memory);
  std::memcpy(bytes, data, size);
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
    GlobalFree(memory);
    return nullptr;
  }
  return stream;
}

// The bitmap's own pixels, 32 bits each, rows from the top.
PixelImage PixelsOf(HBITMAP bitmap) {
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
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const HDC screen = GetDC(nullptr);
  const int rows =
      GetDIBits(screen, bitmap, 0, image.height, image.pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != image.height) return {};
  for (std::uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
  return image;
}

}  // namespace

PixelImage DecodePicture(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size == 0) return {};
  IStream* stream = StreamOver(data, size);
  if (stream == nullptr) return {};
  IPicture* picture = nullptr;
  const HRESULT loaded = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                        reinterpret_cast<void**>(&picture));
  stream->Release();
  if (loaded != S_OK || picture == nullptr) return {};
  PixelImage image;
  SHORT type = PICTYPE_NONE;
  OLE_HANDLE handle = 0;
  if (picture->get_Type(&type) == S_OK && type == PICTYPE_BITMAP &&
      picture->get_Handle(&handle) == S_OK) {
    image = PixelsOf(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
  }
  picture->Release();
  return image;
}

PixelImage AboutPicture() { return DecodePicture(kAboutPictureJpeg, kAboutPictureJpegSize); }
