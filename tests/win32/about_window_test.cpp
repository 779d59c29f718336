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

// The keyboard of a dialog: Enter and Escape press "OK" wherever the focus
// is; the keyboard's close command stays refused.
TEST_F(WindowTest, EnterAndEscapePressOkAndAltF4IsRefused) {
  struct Key {
    UINT message;
    WPARAM key;
    bool leaves;
  };
  for (const Key key : {Key{WM_KEYDOWN, VK_RETURN, true}, Key{WM_KEYDOWN, VK_ESCAPE, true},
                        Key{WM_SYSKEYDOWN, VK_F4, false}}) {
    SCOPED_TRACE(key.key);
    Click(form1->Button3);
    SetFocus(form3->Memo1);
    MSG press{};
    press.hwnd = form3->Memo1;
    press.message = key.message;
    press.wParam = key.key;
    press.lParam = key.message == WM_SYSKEYDOWN ? (1 << 29) : 0;  // Alt held
    // As the message loop hands a key on: the windows' keyboard first.
    if (!FormWindow::RouteKeyboard(press)) {
      TranslateMessage(&press);
      DispatchMessageA(&press);
    }
    EXPECT_EQ(form3->Visible(), !key.leaves);
    EXPECT_EQ(IsWindowEnabled(form1->Handle()) != FALSE, key.leaves);
    if (form3->Visible()) Click(form3->SpeedButton1);
  }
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
