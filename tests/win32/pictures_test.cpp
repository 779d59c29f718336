// The pictures: the About picture decoded by the system's loader, the size
// grip drawn transparent.
#include "about_picture.h"
#include "picture_control.h"
#include "window_fixture.h"

namespace {

int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int Green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }

TEST(AboutPicture, IsDecodedToItsThirtyTwoByThirtyThreePixels) {
  const PixelImage picture = AboutPicture();
  ASSERT_EQ(picture.width, 32);
  ASSERT_EQ(picture.height, 33);
  // The blue band across the bottom, blue well above red.
  int bluish = 0;
  for (int x = 0; x < picture.width; ++x) {
    const std::uint32_t p = picture.At(x, picture.height - 3);
    bluish += Blue(p) > Red(p) + 40;
  }
  EXPECT_GT(bluish, picture.width / 2);
  // The cream side of the cabinet, and a dark-red drawer front.
  const std::uint32_t cream = picture.At(4, 12);
  EXPECT_GT(Red(cream), 190);
  EXPECT_GT(Green(cream), 170);
  EXPECT_GT(Red(cream), Blue(cream));
  const std::uint32_t drawer = picture.At(9, 6);
  EXPECT_GT(Red(drawer), 120);
  EXPECT_LT(Green(drawer), 100);
}

TEST(AboutPicture, DamagedDataGivesAnEmptyPicture) {
  const unsigned char garbage[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
  EXPECT_TRUE(DecodePicture(garbage, sizeof garbage).pixels.empty());
  EXPECT_TRUE(DecodePicture(nullptr, 0).pixels.empty());
}

TEST_F(WindowTest, TheAboutPictureIsStretchedOverItsControlAndTheGripsAreTransparent) {
  const PixelImage& shown = PictureOf(form3->Image2);
  EXPECT_EQ(shown.width, 32);
  EXPECT_EQ(shown.height, 33);
  for (HWND grip : {form1->Image1, form3->Image1}) {
    const PixelImage& picture = PictureOf(grip);
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 17);
    EXPECT_EQ(picture.At(0, 16) >> 24, 0u);     // the background shows the face
    EXPECT_EQ(picture.At(15, 5), 0xFFFFFFFFu);  // the white top of the longest ridge
    EXPECT_EQ(picture.At(15, 6), 0xFF7F7F7Fu);  // and its dark grey below
    // The corner is the window's: the grip takes no clicks.
    EXPECT_EQ(SendMessageA(grip, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  }
}

}  // namespace
