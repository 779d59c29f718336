// The path label as the main window has it: shortened to its width in its
// own font, the full path always read back.
#include "window_fixture.h"

namespace {

// Measures with the font that the label reports through WM_GETFONT, since a fresh DC holds the
// system font. The result is in pixels and can be compared with the label's client width.
int TextWidth(HWND label, const std::string& text) {
  const HDC dc = GetDC(label);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  ReleaseDC(label, dc);
  return size.cx;
}

class PathLabelTest : public WindowTest {
 protected:
  TPathLabel& Label() { return *form1->PathLabel1; }
  // Makes the label exactly as wide as `text`.
  void WidthFor(const std::string& text, int extra = 0) {
    // Only the height is taken from here. SWP_NOMOVE makes SetWindowPos ignore the zero
    // coordinates, so the label keeps its place.
    RECT place = form1->PlaceOf(Label().Handle());
    SetWindowPos(Label().Handle(), nullptr, 0, 0, TextWidth(Label().Handle(), text) + extra,
                 place.bottom - place.top, SWP_NOMOVE | SWP_NOZORDER);
  }
};

TEST_F(PathLabelTest, APathThatFitsExactlyIsShownWholeOnePixelLessShortensIt) {
  const std::string path = "C:\\Arşiv\\2003\\Yedek\\proje.zip";
  WidthFor(path);
  Label().SetCaption(path);
  EXPECT_EQ(Label().DisplayText(), path);
  WidthFor(path, -1);
  // The text is the same as before but the label is one pixel narrower, so an equal caption must
  // be fitted afresh, not skipped.
  Label().SetCaption(path);
  EXPECT_EQ(Label().DisplayText(), "C:\\...\\2003\\Yedek\\proje.zip");
  EXPECT_EQ(Label().Caption(), path);
}

TEST_F(PathLabelTest, ALongPathKeepsItsDriveAndLastFoldersWithinTheWidth) {
  const std::string path =
      "C:\\Belgeler\\Arşiv\\Çok uzun bir klasör adı\\bir başkası\\daha da uzun bir klasör\\"
      "yine bir klasör\\2003\\Yedek\\proje.zip";
  Label().SetCaption(path);
  const std::string shown = Label().DisplayText();
  // Searching backwards from position 0 can match only at the start, which makes this a test for
  // the prefix.
  EXPECT_EQ(shown.rfind("C:\\...\\", 0), 0u) << shown;
  // The backslash and "proje.zip" make ten characters.
  EXPECT_EQ(shown.substr(shown.size() - 10), "\\proje.zip");
  RECT client{};
  GetClientRect(Label().Handle(), &client);
  EXPECT_LE(TextWidth(Label().Handle(), shown), client.right);
  EXPECT_EQ(Label().Caption(), path);
}

TEST_F(PathLabelTest, ResizingAloneChangesNothingTheNextCaptionFitsTheNewWidth) {
  const std::string path = "C:\\Belgeler\\Arşiv\\2003";
  // Just wide enough for the shortened form, so the full path can't fit and both middle folders
  // give way to "...".
  WidthFor("C:\\...\\2003");
  Label().SetCaption(path);
  EXPECT_EQ(Label().DisplayText(), "C:\\...\\2003");
  WidthFor(path);
  // The whole path would fit by now, but the text is fitted only when a caption is set.
  EXPECT_EQ(Label().DisplayText(), "C:\\...\\2003");
  Label().SetCaption(path);
  EXPECT_EQ(Label().DisplayText(), path);
}

}  // namespace
