// The About picture: the compiled-in JPEG, its format, what it shows, and
// damaged pictures that must give no picture.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "about_picture.h"

namespace {

// Reads the compiled-in JPEG from the resources and checks it on two levels. CompiledInJpeg
// supplies the raw bytes, and FindSegment with BigEndian16 walks their header segments, so that
// facts about the format are read without a decoder. The decoded picture is then compared pixel by
// pixel with Qt's own reader and with the source drawing. The damage cases change a copy of the
// same bytes, or replace it, and expect DecodeJpeg to return a null image.
QByteArray CompiledInJpeg() {
  QFile file(QStringLiteral(":/about/about_picture.jpg"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

int BigEndian16(const QByteArray& bytes, int at) {
  // The casts matter because char may be signed: a byte such as 0xC8 would otherwise widen to a
  // negative number. The bytes 01 2C give 1 * 256 + 44 = 300.
  return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

// Offset of the first marker segment of this kind (its FF byte), or -1.
int FindSegment(const QByteArray& jpeg, unsigned char marker) {
  int at = 2;  // after the start-of-image marker
  // Four bytes must remain, two for the marker and two for the length, so that the length read
  // below stays inside the data.
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto kind = static_cast<unsigned char>(jpeg[at + 1]);
    if (kind == marker) return at;
    if (kind == 0xDA) return -1;  // the scan data follows; no more headers
    // The stored length counts its own two bytes but not the marker: a segment at 2 with length 16
    // is followed by one at 20.
    at += 2 + BigEndian16(jpeg, at + 2);
  }
  return -1;
}

TEST(AboutPictureTest, IsABaseline420JpegOf32By33At300Dpi) {
  const QByteArray jpeg = CompiledInJpeg();
  ASSERT_GT(jpeg.size(), 100);

  const int jfif = FindSegment(jpeg, 0xE0);
  ASSERT_EQ(jfif, 2);
  // The explicit length of 5 keeps the closing zero byte in the comparison.
  EXPECT_EQ(jpeg.mid(jfif + 4, 5), QByteArray("JFIF\0", 5));
  EXPECT_EQ(jpeg[jfif + 11], 1);  // densities in dots per inch
  EXPECT_EQ(BigEndian16(jpeg, jfif + 12), 300);
  EXPECT_EQ(BigEndian16(jpeg, jfif + 14), 300);

  EXPECT_EQ(FindSegment(jpeg, 0xC2), -1);  // not progressive
  const int frame = FindSegment(jpeg, 0xC0);
  ASSERT_GT(frame, 0);
  EXPECT_EQ(jpeg[frame + 4], 8);  // bits per sample
  EXPECT_EQ(BigEndian16(jpeg, frame + 5), 33);
  EXPECT_EQ(BigEndian16(jpeg, frame + 7), 32);
  ASSERT_EQ(jpeg[frame + 9], 3);
  // Sampling factors of Y, Cb and Cr: chroma at half resolution both ways.
  EXPECT_EQ(jpeg[frame + 11], 0x22);
  EXPECT_EQ(jpeg[frame + 14], 0x11);
  EXPECT_EQ(jpeg[frame + 17], 0x11);
}

// Walks the size of the first image, so the second must be at least as large; the caller checks
// both sizes first.
int LargestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

double MeanChannelDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q));
    }
  }
  // Three channels of 32 x 33 pixels make 3168 values, so a mean below 12 means a sum below 38016.
  // If the first image is empty, 0 / 0 is not a number and fails EXPECT_LT.
  return sum / (3.0 * a.width() * a.height());
}

TEST(AboutPictureTest, DecodesAsQtsOwnJpegReaderDoes) {
  const QImage picture = AboutPicture();
  ASSERT_EQ(picture.size(), QSize(32, 33));

  QByteArray jpeg = CompiledInJpeg();
  QBuffer buffer(&jpeg);
  QImageReader reader(&buffer, "jpeg");
  const QImage independent = reader.read();
  ASSERT_EQ(independent.size(), QSize(32, 33)) << reader.errorString().toStdString();
  EXPECT_LE(LargestChannelDifference(picture, independent), 2);
}

TEST(AboutPictureTest, ShowsItsDrawing) {
  const QImage drawing(QStringLiteral(ABOUT_PICTURE_SOURCE));
  ASSERT_EQ(drawing.size(), QSize(32, 33));
  // Only what JPEG compression loses may differ: a picture made from another
  // drawing differs by far more.
  EXPECT_LT(MeanChannelDifference(AboutPicture(), drawing), 12.0);
}

struct Damage {
  const char* name;
  std::function<QByteArray(QByteArray)> apply;
};

// Overwrites height, then width, high byte first: 65000 becomes FD E8. The bytes must hold an FF
// C0 segment.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height) {
  const int frame = FindSegment(jpeg, 0xC0);
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height & 0xFF);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedPictureTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPictureTest, GivesNoPicture) {
  const QByteArray damaged = GetParam().apply(CompiledInJpeg());
  EXPECT_TRUE(DecodeJpeg(damaged).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPictureTest,
    ::testing::Values(
        Damage{"Empty", [](QByteArray) { return QByteArray(); }},
        Damage{"NotAJpeg", [](QByteArray) { return QByteArray("GIF89a, not a JPEG at all"); }},
        Damage{"StartMarkerOnly", [](QByteArray j) { return j.left(2); }},
        Damage{"CutInTheHeaders", [](QByteArray j) { return j.left(j.size() / 4); }},
        Damage{"CutInTheScan", [](QByteArray j) { return j.left(j.size() - 200); }},
        Damage{"EndMarkerMissing", [](QByteArray j) { return j.left(j.size() - 2); }},
        Damage{"NoStartMarker", [](QByteArray j) { return j.mid(2); }},
        Damage{"ZeroWidth", [](QByteArray j) { return WithFrameSize(j, 0, 33); }},
        Damage{"HugeSize", [](QByteArray j) { return WithFrameSize(j, 65000, 65000); }},
        Damage{"ScanReplacedByGarbage",
               [](QByteArray j) {
                 const int scan = FindSegment(j, 0xDA);
                 const int data = scan + 2 + BigEndian16(j, scan + 2);
                 // Stops two bytes before the end so that the end marker survives: the headers and
                 // the length stay as they were and just the compressed data is ruined.
                 for (int i = data; i < j.size() - 2; ++i) j[i] = static_cast<char>(0xFF);
                 return j;
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

// Qt saves this format as a JPEG with one component, so DecodeJpeg meets a different number of
// channels from the three of the About picture.
TEST(AboutPictureTest, DecodesAGreyPictureInColour) {
  QImage grey(8, 8, QImage::Format_Grayscale8);
  grey.fill(100);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(grey.save(&buffer, "JPEG", 100));
  const QImage decoded = DecodeJpeg(jpeg);
  ASSERT_EQ(decoded.size(), QSize(8, 8));
  EXPECT_NEAR(qGray(decoded.pixel(4, 4)), 100, 2);
}

}  // namespace
