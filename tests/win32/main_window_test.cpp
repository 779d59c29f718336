// The main window's own handlers: the folder choice, the first press in the
// comment box and the ways the window closes.
#include "program_values.h"
#include "window_fixture.h"
#include "window_text.h"

namespace {

TEST_F(WindowTest, AConfirmedFolderIsChosenShownAndEnablesTheStartButton) {
  // Starts as true, so the check below passes only if the browse callback really ran and found the
  // window disabled.
  bool mainWindowEnabledWhileBrowsing = true;
  form1->BrowseForFolder = [&] {
    mainWindowEnabledWhileBrowsing = IsWindowEnabled(form1->Handle()) != FALSE;
    return std::string("C:\\Arşiv");
  };
  Click(form1->SpeedButton1);
  EXPECT_FALSE(mainWindowEnabledWhileBrowsing);
  EXPECT_TRUE(IsWindowEnabled(form1->Handle()));
  EXPECT_EQ(ChosenFolder, "C:\\Arşiv");
  EXPECT_EQ(form1->PathLabel1->Caption(), "C:\\Arşiv");
  EXPECT_TRUE(IsWindowEnabled(form1->Button4));
}

TEST_F(WindowTest, ACancelledBrowseChangesNothing) {
  // Taken front first: a cancel with nothing chosen yet, then a folder, then a cancel that must
  // leave that folder in place.
  browserAnswers = {"", "C:\\Belgeler", ""};
  Click(form1->SpeedButton1);
  EXPECT_EQ(ChosenFolder, "");
  EXPECT_EQ(form1->PathLabel1->Caption(), "");
  EXPECT_FALSE(IsWindowEnabled(form1->Button4));

  Click(form1->SpeedButton1);
  Click(form1->SpeedButton1);
  EXPECT_EQ(ChosenFolder, "C:\\Belgeler");
  EXPECT_EQ(form1->PathLabel1->DisplayText(), "C:\\Belgeler");
  EXPECT_TRUE(IsWindowEnabled(form1->Button4));
  EXPECT_TRUE(IsWindowEnabled(form1->Handle()));
}

// Any mouse button's first press empties the box, once in the program's life.
class FirstPressTest : public WindowTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(FirstPressTest, EmptiesTheCommentBoxOnlyTheFirstTime) {
  // Setting the text sends no mouse press, so the box is filled while FirstMemoClick is still true
  // from SetUp.
  SetWindowTextA(form1->Memo1, "klavyeyle yazıldı");
  SendMessageA(form1->Memo1, GetParam(), 0, MAKELPARAM(10, 10));
  EXPECT_EQ(WindowText(form1->Memo1), "");
  EXPECT_FALSE(FirstMemoClick);
  SetWindowTextA(form1->Memo1, "kalan");
  // The second press is a left one for each parameter: after a first press with the right or
  // middle button, the left button must not empty the box either.
  SendMessageA(form1->Memo1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageA(form1->Memo1, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(WindowText(form1->Memo1), "kalan");
}

INSTANTIATE_TEST_SUITE_P(Buttons, FirstPressTest,
                         ::testing::Values(WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN));

TEST_F(WindowTest, TextTypedIntoTheCommentBoxKeepsTurkishLetters) {
  for (const char c : std::string("Ğşıİ")) {
    // The bytes of these letters lie above 0x7F. Where char is signed they are negative, and
    // without the cast they would widen to huge WPARAM values instead of character codes up to
    // 255.
    SendMessageA(form1->Memo1, WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  EXPECT_EQ(WindowText(form1->Memo1), "Ğşıİ");
}

TEST_F(WindowTest, CikAndTheCloseButtonEndTheProgram) {
  Click(form1->Button1);
  EXPECT_EQ(quitRequests, 1);
  EXPECT_FALSE(form1->Visible());
  // The first close hid the window; it is shown again so that the second way of closing starts
  // from a visible window.
  form1->Show();
  // SC_CLOSE is the command that the title bar's close button sends; the default window procedure
  // turns it into WM_CLOSE.
  SendMessageA(form1->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(quitRequests, 2);
}

TEST_F(WindowTest, WhileHelpIsShownTheMainWindowTakesNoCloseUntilTamam) {
  Click(form1->Button2);
  // SendMessage reaches a disabled window too, so disabling alone would not stop this close; the
  // window has to turn it down itself.
  SendMessageA(form1->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(quitRequests, 0);
  EXPECT_TRUE(form1->Visible());
  Click(form4->SpeedButton1);
  SendMessageA(form1->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(quitRequests, 1);
}

TEST_F(WindowTest, EnterAndSpacePressTheFocusedPushButton) {
  for (const WPARAM key : {VK_RETURN, VK_SPACE}) {
    SCOPED_TRACE(key);
    SetFocus(form1->Button3);
    MSG press{};
    press.hwnd = form1->Button3;
    press.message = WM_KEYDOWN;
    press.wParam = key;
    // As the message loop hands a key on: the windows' keyboard first, then the button.
    if (!FormWindow::RouteKeyboard(press)) {
      SendMessageA(form1->Button3, WM_KEYDOWN, key, 0);
      // A push button acts on the release of the space bar, not on its press, so a key that wasn't
      // routed needs both messages.
      SendMessageA(form1->Button3, WM_KEYUP, key, 0);
    }
    EXPECT_TRUE(form3->Visible());
    // Closes form3 again, so that the next key has to open it anew.
    Click(form3->SpeedButton1);
  }
}

}  // namespace
