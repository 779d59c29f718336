#include "about_picture.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace {

// Larger pictures are taken as damaged rather than decoded into gigabytes.
constexpr JDIMENSION kMaxSide = 4096;

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the decoder, which gives up on the picture.
struct JumpingErrorManager {
  jpeg_error_mgr base;  // first, so that libjpeg's pointer is also ours
  std::jmp_buf jumpBack;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->jumpBack, 1);
}

// Warnings are still counted by libjpeg; only their printing is dropped.
void KeepQuiet(j_common_ptr) {}

// Decodes into `image`. Holds nothing but plain values, as a libjpeg error
// jumps back into it past everything called since setjmp.
bool Decompress(jpeg_decompress_struct* info, const unsigned char* data, unsigned long size,
                QImage* image) {
  JumpingErrorManager errors;
  info->err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpBack;
  errors.base.output_message = KeepQuiet;
  if (setjmp(errors.jumpBack) != 0) {
    jpeg_destroy_decompress(info);
    return false;
  }
  jpeg_create_decompress(info);
  jpeg_mem_src(info, data, size);
  jpeg_read_header(info, TRUE);
  if (info->image_width > kMaxSide || info->image_height > kMaxSide) {
    jpeg_destroy_decompress(info);
    return false;
  }
  info->out_color_space = JCS_RGB;
  jpeg_start_decompress(info);
  *image = QImage(static_cast<int>(info->output_width), static_cast<int>(info->output_height),
                  QImage::Format_RGB888);
  if (image->isNull()) {  // too large to hold
    jpeg_destroy_decompress(info);
    return false;
  }
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = image->scanLine(static_cast<int>(info->output_scanline));
    if (jpeg_read_scanlines(info, &row, 1) != 1) {  // no more data: cannot happen in memory
      jpeg_destroy_decompress(info);
      return false;
    }
  }
  jpeg_finish_decompress(info);
  // Damaged data that libjpeg could step over still leaves a warning.
  const bool intact = errors.base.num_warnings == 0;
  jpeg_destroy_decompress(info);
  return intact;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& jpeg) {
  if (jpeg.isEmpty()) return QImage();
  jpeg_decompress_struct info{};  // zeroed, so that an early error destroys nothing
  QImage image;
  if (!Decompress(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                  static_cast<unsigned long>(jpeg.size()), &image)) {
    return QImage();
  }
  return image;
}

QImage AboutPicture() {
  QFile file(QStringLiteral(":/about/about_picture.jpg"));
  if (!file.open(QIODevice::ReadOnly)) return QImage();
  return DecodeJpeg(file.readAll());
}
