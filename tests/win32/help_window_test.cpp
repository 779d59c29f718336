// The Help window: opened by "Yardım", left by "Tamam" or its close button.
#include "help_text.h"
#include "window_fixture.h"
#include "window_text.h"

namespace {

// How the Help window is left: "Tamam", its close button, Alt+F4.
class HelpLeavingTest : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(HelpLeavingTest, GivesTheMainWindowItsInputBack) {
  Click(form1->Button2);
  EXPECT_TRUE(form4->Visible());
  EXPECT_FALSE(IsWindowEnabled(form1->Handle()));
  switch (GetParam()) {
    case 0:
      Click(form4->SpeedButton1);
      break;
    case 1:
      SendMessageA(form4->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    default:
      SendMessageA(form4->Handle(), WM_CLOSE, 0, 0);
      break;
  }
  EXPECT_FALSE(form4->Visible());
  EXPECT_TRUE(IsWindowEnabled(form1->Handle()));
  EXPECT_TRUE(IsWindow(form4->Handle()));  // hidden, not destroyed
}

INSTANTIATE_TEST_SUITE_P(Ways, HelpLeavingTest, ::testing::Values(0, 1, 2));

TEST_F(WindowTest, TheHelpTextCannotBeChangedButCanBeSelected) {
  Click(form1->Button2);
  const std::string before = WindowText(form4->Memo1);
  SetFocus(form4->Memo1);
  SendMessageA(form4->Memo1, WM_CHAR, 'x', 0);
  EXPECT_EQ(WindowText(form4->Memo1), before);
  SendMessageA(form4->Memo1, EM_SETSEL, 0, -1);
  DWORD start = 0, end = 0;
  SendMessageA(form4->Memo1, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end - start, before.size());
  EXPECT_EQ(LinesOf(form4->Memo1).size(), forms::HelpLines().size());
}

}  // namespace
