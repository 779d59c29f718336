/*
 * Decodes a picture from memory: the bytes are copied into a stream, the system's loader makes a
 * picture object of it, and that object's bitmap is read out as opaque pixels. A failure at any of
 * the checked steps gives an empty image.
 */
#include "about_picture.h"

#include <ole2.h>
#include <olectl.h>
#include <windows.h>

#include <cstring>

#include "about_picture_data.h"
#include "bitmap_pixels.h"
#include "owned_handles.h"

namespace {

// A stream over a copy of the bytes, which the stream frees when released.
ComPtr<IStream> StreamOver(const unsigned char* data, std::size_t size) {
  ComPtr<IStream> stream;
  // CreateStreamOnHGlobal needs movable memory.
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return stream;
  void* bytes = GlobalLock(memory);
  std::memcpy(bytes, data, size);
  GlobalUnlock(memory);
  if (CreateStreamOnHGlobal(memory, TRUE, stream.Receive()) != S_OK) {
    // Without a stream nothing else owns the memory, so it is freed here.
    GlobalFree(memory);
    return {};
  }
  return stream;
}

// The picture's pixels, opaque: a JPEG has no alpha of its own.
PixelImage OpaquePixelsOf(HBITMAP bitmap) {
  PixelImage image = PixelsOfBitmap(bitmap);
  // Sets the top byte, the alpha: 0x00102030 becomes 0xFF102030.
  for (std::uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
  return image;
}

}  // namespace

PixelImage DecodePicture(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size == 0) return {};
  ComPtr<IPicture> picture;
  {
    const ComPtr<IStream> stream = StreamOver(data, size);
    if (stream.get() == nullptr) return {};
    const HRESULT loaded =
        OleLoadPicture(stream.get(), static_cast<LONG>(size), FALSE, IID_IPicture,
                       reinterpret_cast<void**>(picture.Receive()));
    if (loaded != S_OK || picture.get() == nullptr) return {};
  }
  PixelImage image;
  SHORT type = PICTYPE_NONE;
  OLE_HANDLE handle = 0;
  // Only a bitmap is read; an icon or metafile leaves the image empty. The handle belongs to the
  // picture, which must outlive the copying.
  if (picture->get_Type(&type) == S_OK && type == PICTYPE_BITMAP &&
      picture->get_Handle(&handle) == S_OK) {
    image = OpaquePixelsOf(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
  }
  return image;
}

PixelImage AboutPicture() { return DecodePicture(kAboutPictureJpeg, kAboutPictureJpegSize); }
