/*
 * Implements a window class that owns a copy of a picture and paints it on the button-face colour.
 * A heap-allocated Picture hangs on GWLP_USERDATA from WM_NCCREATE to WM_NCDESTROY, and painting,
 * SetPicture and PictureOf all reach it there. SetPicture only stores the pixels and invalidates;
 * the drawing happens at the next WM_PAINT.
 */
#include "picture_control.h"

#include "control_class.h"
#include "owned_handles.h"

#include <memory>

const char* const kPictureClass = "TImage";

namespace {

struct Picture {
  PixelImage image;
  bool stretch = false;
};

Picture& PictureIn(HWND control) {
  return *reinterpret_cast<Picture*>(GetWindowLongPtrA(control, GWLP_USERDATA));
}

void PaintStretched(HDC dc, const RECT& area, const PixelImage& image) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetStretchBltMode(dc, COLORONCOLOR);
  // Rows of 32-bit pixels need no padding to a four-byte boundary, so the vector's memory can be
  // handed over as it is.
  StretchDIBits(dc, 0, 0, area.right, area.bottom, 0, 0, image.width, image.height,
                image.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// Alpha is only tested against 0, not blended: 0x80102030 is drawn as solid RGB(0x10, 0x20, 0x30).
// The channels are taken apart because a COLORREF keeps red in its lowest byte, where the pixel
// has blue.
void PaintTransparent(HDC dc, const PixelImage& image) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t argb = image.At(x, y);
      if ((argb >> 24) == 0) continue;
      SetPixelV(dc, x, y, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    }
  }
}

LRESULT CALLBACK PictureProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // The control holds its picture from here to WM_NCDESTROY.
      SetWindowLongPtrA(control, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(std::make_unique<Picture>().release()));
      break;
    case WM_NCDESTROY:
      std::unique_ptr<Picture>(&PictureIn(control)).reset();
      SetWindowLongPtrA(control, GWLP_USERDATA, 0);
      break;
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the corner it marks belongs to the window
    case WM_PAINT: {
      const PaintDc painting(control);
      const HDC dc = painting.get();
      RECT area;
      GetClientRect(control, &area);
      // The whole area is filled here because WM_ERASEBKGND reports the erasing as done; without
      // it, skipped pixels would keep what was on the screen.
      FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
      const Picture& picture = PictureIn(control);
      if (!picture.image.pixels.empty()) {
        if (picture.stretch) {
          PaintStretched(dc, area, picture.image);
        } else {
          PaintTransparent(dc, picture.image);
        }
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return DefWindowProcA(control, message, wParam, lParam);
}

}  // namespace

void RegisterPictureClass() { RegisterControlClass(kPictureClass, PictureProcedure, IDC_ARROW); }

// The control must be a living window of this class, since its stored pointer is followed
// directly.
void SetPicture(HWND control, const PixelImage& picture, bool stretch) {
  Picture& shown = PictureIn(control);
  shown.image = picture;
  shown.stretch = stretch;
  InvalidateRect(control, nullptr, TRUE);
}

const PixelImage& PictureOf(HWND control) { return PictureIn(control).image; }

PixelImage WithTransparentBackground(PixelImage picture) {
  if (picture.pixels.empty()) return picture;
  // Copied before the loop, which changes that very pixel. With a background of 0xFFFF00FF, each
  // equal pixel becomes 0x00FF00FF: the colour bits stay and only the alpha goes.
  const std::uint32_t background = picture.At(0, picture.height - 1);
  for (std::uint32_t& pixel : picture.pixels) {
    if (pixel == background) pixel &= 0x00FFFFFFu;
  }
  return picture;
}
