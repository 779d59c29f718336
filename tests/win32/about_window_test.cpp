// The About window: opened by "Hakkında", left only by "OK".
#include "window_fixture.h"

namespace {

TEST_F(WindowTest, HakkindaShowsAboutOverADisabledMainWindowAndOnlyOkLeavesIt) {
  EXPECT_FALSE(form3->Visible());
  Click(form1->Button3);
  EXPECT_TRUE(form3->Visible());
  EXPECT_FALSE(IsWindowEnabled(form1->Handle()));
  EXPECT_FALSE(Clickable(form1->Button1));

  SendMessageA(form3->Handle(), WM_CLOSE, 0, 0);
  SendMessageA(form3->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(form3->Visible());
  EXPECT_FALSE(IsWindowEnabled(form1->Handle()));

  Click(form3->SpeedButton1);
  EXPECT_FALSE(form3->Visible());
  EXPECT_TRUE(IsWindowEnabled(form1->Handle()));
}

TEST_F(WindowTest, TheAboutWindowKeepsItsPlaceAndSizeFromOneShowingToTheNext) {
  Click(form1->Button3);
  SetWindowPos(form3->Handle(), nullptr, 40, 30, 450, 300, SWP_NOZORDER);
  Click(form3->SpeedButton1);
  Click(form1->Button3);
  RECT frame{};
  GetWindowRect(form3->Handle(), &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.right - frame.left, 450);
  EXPECT_EQ(frame.bottom - frame.top, 300);
}

TEST_F(WindowTest, TheAboutWindowIsCentredOnTheDesktopTheFirstTime) {
  Click(form1->Button3);
  RECT frame{};
  GetWindowRect(form3->Handle(), &frame);
  const int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  EXPECT_EQ(frame.left - left, (desktopWidth - (frame.right - frame.left)) / 2);
}

}  // namespace
