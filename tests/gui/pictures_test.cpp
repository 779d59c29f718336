// The size grip and the application icon, as compiled into the program.
#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include "pictures.h"

namespace {

bool Opaque(const QPixmap& picture, int x, int y) {
  return picture.mask().toImage().pixelIndex(x, y) == 1;
}

TEST(SizeGrip, ThreeRidgesInTheCornerOverATransparentBackground) {
  const QPixmap grip = SizeGripPicture();
  ASSERT_EQ(grip.size(), QSize(16, 17));
  const QImage image = grip.toImage();

  // The longest ridge: white from the fifth pixel of the bottom row to the
  // right end of the sixth row, two dark-grey pixels below and right of it.
  EXPECT_EQ(QColor(image.pixel(4, 16)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(image.pixel(15, 5)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(image.pixel(5, 16)), QColor(127, 127, 127));
  EXPECT_EQ(QColor(image.pixel(6, 16)), QColor(127, 127, 127));
  // The pattern repeats every four pixels.
  EXPECT_EQ(QColor(image.pixel(8, 16)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(image.pixel(12, 16)), QColor(255, 255, 255));

  EXPECT_TRUE(Opaque(grip, 4, 16));
  EXPECT_TRUE(Opaque(grip, 6, 16));
  EXPECT_FALSE(Opaque(grip, 0, 16));  // the background, as at the bottom-left
  EXPECT_FALSE(Opaque(grip, 7, 16));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_FALSE(Opaque(grip, x, y)) << x << "," << y;
  }
}

TEST(ApplicationIcon, ThirtyTwoSquareInAtMostSixteenColours) {
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(32, 32));
  QSet<QRgb> colours;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) colours.insert(image.pixel(x, y));
    }
  }
  EXPECT_LE(colours.size(), 16);
  EXPECT_EQ(QColor(image.pixel(0, 31)), QColor(0, 0, 255));  // the blue band
}

}  // namespace
