// The link labels of the About window: the links they hand to the shell and
// their colour under the pointer.
#include "maker_addresses.h"
#include "window_fixture.h"

namespace {

// Both labels of form3 report to the same two vectors, so `opened` holds the links in the order of
// the clicks, whichever label was clicked.
class LinkLabelTest : public WindowTest {
 protected:
  void SetUp() override {
    // The base makes form3 and its labels, so the callbacks can be replaced only after this call.
    WindowTest::SetUp();
    for (TRUrllabel* label : {form3->RUrllabel1, form3->RUrllabel2}) {
      label->OpenLink = [this](const std::string& link) { opened.push_back(link); };
      label->ShowMessage = [this](const std::string& text) { shown.push_back(text); };
    }
  }
  // Sends press and release straight to the label's window, at client point (2, 2). The real
  // pointer doesn't move, and SendMessage returns only when the label has handled each message, so
  // `opened` can be read right after.
  static void ClickLabel(TRUrllabel* label) {
    SendMessageA(label->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageA(label->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  std::vector<std::string> opened, shown;
};

TEST_F(LinkLabelTest, TheAddressesOpenTheWebSiteAndAMailWithAnEmptySubject) {
  ClickLabel(form3->RUrllabel1);
  ClickLabel(form3->RUrllabel2);
  EXPECT_EQ(opened, (std::vector<std::string>{
                        MakerWebAddress, std::string("mailto:") + MakerMailAddress + "?Subject="}));
}

// Only a press on the label and a release over it open its link.
TEST_F(LinkLabelTest, APressOnTheLabelAndAReleaseOverItOpenTheLink) {
  struct Case {
    const char* name;
    bool press;
    POINT release;
    bool opens;
  };
  const Case cases[] = {
      {"press and release on it", true, {2, 2}, true},
      {"a release alone", false, {2, 2}, false},
      {"released beside it", true, {-5, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one label and one vector. Without this, the link from the first case would
    // be counted again in the second.
    opened.clear();
    const HWND label = form3->RUrllabel1->Handle();
    if (c.press) SendMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    // MAKELPARAM keeps the low 16 bits of each coordinate: -5 travels as 0xFFFB, which read back
    // as a signed word lies five pixels left of the label.
    SendMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(c.release.x, c.release.y));
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    // Checked in each case, the release beside the label included: a label that kept the capture
    // would go on receiving mouse messages meant for other windows.
    EXPECT_NE(GetCapture(), label);
  }
}

TEST_F(LinkLabelTest, TheOtherTypesJoinTheirPrefixAsItIs) {
  TRUrllabel* label = form3->RUrllabel1;
  label->SetUrlType(TUrlType::Ftp);
  label->SetURL("ftp.zelvora.example/dosya");
  label->Click();
  // The URL set above stays in place; from here on only the prefix changes.
  label->SetUrlType(TUrlType::Custom);
  label->Click();  // an empty custom prefix leaves the URL alone
  label->SetCustomUrlType("news:");
  label->Click();
  EXPECT_EQ(opened, (std::vector<std::string>{"ftp://ftp.zelvora.example/dosya",
                                              "ftp.zelvora.example/dosya",
                                              "news:ftp.zelvora.example/dosya"}));
}

TEST_F(LinkLabelTest, AMailSubjectIsTakenOnlyByAMailLabel) {
  // The label isn't of the Mail type yet, so the subject is refused with a message and stays
  // empty. After the change of type the same call succeeds, and `shown` stays at one entry.
  form3->RUrllabel1->SetMailSubject("Merhaba");
  EXPECT_EQ(shown, std::vector<std::string>{"Must be only on MAIL type"});
  EXPECT_EQ(form3->RUrllabel1->MailSubject(), "");
  form3->RUrllabel1->SetUrlType(TUrlType::Mail);
  form3->RUrllabel1->SetMailSubject("Merhaba");
  EXPECT_EQ(form3->RUrllabel1->MailSubject(), "Merhaba");
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(LinkLabelTest, ThePointerTurnsTheTextActiveAndLeavingTurnsItBlue) {
  TRUrllabel* label = form3->RUrllabel1;
  int entered = 0, left = 0;
  // The comparison adds 1 only when the handler is given this very label, so the counts check the
  // sender as well as the number of calls.
  label->OnMouseEnter = [&](TRUrllabel* sender) { entered += sender == label; };
  label->OnMouseLeave = [&](TRUrllabel* sender) { left += sender == label; };
  EXPECT_EQ(label->FontColor(), RGB(0, 0, 255));
  label->SetFontColor(RGB(0, 128, 0));
  SendMessageA(label->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(label->FontColor(), RGB(255, 0, 0));
  SendMessageA(label->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(label->FontColor(), RGB(0, 0, 255));  // blue, whatever it was before

  // With detection off the colour stays as set, but the handlers still run: the second move and
  // leave bring both counts to 2.
  label->SetDetectMouse(false);
  label->SetFontColor(RGB(0, 128, 0));
  SendMessageA(label->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  SendMessageA(label->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(label->FontColor(), RGB(0, 128, 0));
  EXPECT_EQ(entered, 2);
  EXPECT_EQ(left, 2);
}

TEST_F(LinkLabelTest, TheLabelsShowTheHandPointerAndTakeTheSizeOfTheirText) {
  SendMessageA(form3->RUrllabel1->Handle(), WM_SETCURSOR,
               reinterpret_cast<WPARAM>(form3->RUrllabel1->Handle()),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // LoadCursor returns the same shared handle for a system cursor each time, so the handles can be
  // compared directly.
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
  RECT place = form3->PlaceOf(form3->RUrllabel2->Handle());
  const HDC dc = GetDC(form3->RUrllabel2->Handle());
  // A DC from GetDC starts with the system font. Without the label's own font selected, the
  // measured width would not be that of the text as the label draws it.
  SelectObject(
      dc, reinterpret_cast<HFONT>(SendMessageA(form3->RUrllabel2->Handle(), WM_GETFONT, 0, 0)));
  SIZE text{};
  GetTextExtentPoint32A(dc, MakerMailAddress, lstrlenA(MakerMailAddress), &text);
  ReleaseDC(form3->RUrllabel2->Handle(), dc);
  EXPECT_EQ(place.right - place.left, text.cx);
  EXPECT_EQ(place.bottom - place.top, 13);
}

}  // namespace
