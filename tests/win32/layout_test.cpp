// The windows against their layouts: every control where the table puts it,
// with its caption and font; anchors after a resize, minimum sizes, the
// frames' settings and the focus order.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include "form1_layout.h"
#include "form3_layout.h"
#include "form4_layout.h"
#include "window_fixture.h"
#include "window_text.h"

namespace {

// Both pointers borrow from the layout tables, so the tables and their lists of controls must stay
// in place for as long as googletest holds the rows as parameters.
struct LayoutRow {
  const forms::Form* form;
  const forms::Control* control;
};

// Runs while googletest registers the tests, before any fixture is set up, so it may read the
// tables but must not touch a window.
std::vector<LayoutRow> AllControls() {
  std::vector<LayoutRow> rows;
  for (const forms::Form* form :
       {&forms::TForm1Layout(), &forms::TForm3Layout(), &forms::TForm4Layout()}) {
    for (const forms::Control& control : form->controls) {
      // A tab sheet gets no row of its own, but DesignedPlace still adds its offset for a control
      // that names it as parent.
      if (control.kind != forms::ControlKind::TabSheet) rows.push_back({form, &control});
    }
  }
  return rows;
}

// The form's name has to be part of it: Memo1, for one, stands in several forms, and googletest
// demands unique names made of letters, digits and underscores.
std::string RowName(const ::testing::TestParamInfo<LayoutRow>& info) {
  return std::string(info.param.form->name) + "_" + info.param.control->name;
}

// The table's place of a control in the window's client area.
RECT DesignedPlace(const forms::Form& form, const forms::Control& control) {
  RECT place{control.rect.left, control.rect.top, control.rect.left + control.rect.width,
             control.rect.top + control.rect.height};
  // Each place in the table is relative to the parent, so the loop adds the corner of every parent
  // up to the window itself, whose children have a null parent. A control at 8,16 in a box at
  // 10,20 ends at 18,36. A parent's name must be found in the same form, as the result of Find is
  // used at once.
  for (const char* parent = control.parent; parent != nullptr;) {
    const forms::Control* p = form.Find(parent);
    OffsetRect(&place, p->rect.left, p->rect.top);
    parent = p->parent;
  }
  return place;
}

class ControlLayoutTest : public WindowTest, public ::testing::WithParamInterface<LayoutRow> {
 protected:
  // Names other than Form1 and Form3 lead to form4, so a table for a further window needs its own
  // branch here.
  FormWindow& Window() {
    const std::string name = GetParam().form->name;
    if (name == "Form1") return *form1;
    if (name == "Form3") return *form3;
    return *form4;
  }
};

TEST_P(ControlLayoutTest, StandsWhereTheTableSaysWithItsCaptionAndFont) {
  const forms::Form& form = *GetParam().form;
  const forms::Control& control = *GetParam().control;
  FormWindow& window = Window();
  // The places in the table hold only for the designed client size; at another size the anchored
  // controls would have moved or grown.
  ResizeClient(window.Handle(), form.clientSize.width, form.clientSize.height);
  const HWND handle = window.Control(control.name);
  ASSERT_NE(handle, nullptr);

  const RECT designed = DesignedPlace(form, control);
  const RECT place = window.PlaceOf(handle);
  if (control.fillsParent) {
    // A memo fills its page: the part of the tab control below the tabs.
    const HWND tabs = window.Control("PageControl1");
    // The tab control's rectangle is first moved to 0,0, then cut down to the page by
    // TCM_ADJUSTRECT, then moved back to where the tabs stand. With tabs at 10,20 of 300 x 200 and
    // a page beginning at 4,24 inside them, the memo must begin at 14,44.
    RECT page = window.PlaceOf(tabs);
    OffsetRect(&page, -page.left, -page.top);
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    const RECT tabsPlace = window.PlaceOf(tabs);
    OffsetRect(&page, tabsPlace.left, tabsPlace.top);
    EXPECT_TRUE(EqualRect(&place, &page));
  } else if (control.sizedToText) {
    // Only the corner is compared, because the width and height follow from the text and the font
    // and not from the table.
    EXPECT_EQ(place.left, designed.left);
    EXPECT_EQ(place.top, designed.top);
  } else {
    EXPECT_EQ(place.left, designed.left);
    EXPECT_EQ(place.top, designed.top);
    EXPECT_EQ(place.right - place.left, control.rect.width);
    EXPECT_EQ(place.bottom - place.top, control.rect.height);
  }

  using forms::ControlKind;
  if (control.kind == ControlKind::Memo) {
    // An edit control separates its lines with CR LF. The separator goes before every line but the
    // first, so the expected text has no break at its end, and a memo without lines must be empty.
    std::string text;
    for (size_t i = 0; i < control.memo.lines.size(); ++i) {
      text += (i > 0 ? "\r\n" : "") + control.memo.lines[i];
    }
    EXPECT_EQ(WindowText(handle), text);
  } else if (control.kind != ControlKind::PathLabel && control.kind != ControlKind::Picture &&
             control.kind != ControlKind::PageControl) {
    EXPECT_EQ(WindowText(handle), control.caption);
  }
  EXPECT_EQ(IsWindowEnabled(handle) != FALSE, control.enabled);

  if (control.kind == ControlKind::Picture) return;  // draws no text
  // A control's own font goes before the form's; without one it must show the form's font.
  const forms::Font font = control.font ? *control.font : form.font;
  LOGFONTA shown{};
  // If the control has no font set, GetObjectA fills nothing in, and the zeroed structure then
  // fails the comparison of the face name.
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(handle, WM_GETFONT, 0, 0)), sizeof shown, &shown);
  EXPECT_STREQ(shown.lfFaceName, font.face.c_str());
  // A negative lfHeight means the height of the characters without internal leading, while the
  // table keeps that height without the sign: 11 there must be -11 here.
  EXPECT_EQ(shown.lfHeight, -font.characterHeight);
  EXPECT_EQ(shown.lfWeight, font.bold ? FW_BOLD : FW_NORMAL);
  EXPECT_EQ(shown.lfUnderline != 0, font.underline);
  EXPECT_EQ(shown.lfCharSet, TURKISH_CHARSET);
}

INSTANTIATE_TEST_SUITE_P(Windows, ControlLayoutTest, ::testing::ValuesIn(AllControls()), RowName);

TEST_F(WindowTest, TheFramesHaveTheOuterSizesAndCaptionButtonsOfTheTables) {
  struct Frame {
    HWND window;
    SIZE outer;
    LONG withStyle, withoutStyle;
  };
  // Help is specified by its client area, the other two windows by their outer size.
  // AdjustWindowRectEx moves the left and top edges below zero, so the outer size is the
  // difference of the edges: with borders of 3 the width is 482 - (-3) = 485.
  RECT helpFrame{0, 0, 479, 306};
  AdjustWindowRectEx(&helpFrame, GetWindowLongA(form4->Handle(), GWL_STYLE), FALSE,
                     GetWindowLongA(form4->Handle(), GWL_EXSTYLE));
  const Frame frames[] = {
      {form1->Handle(),
       {565, 300},
       WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
       0},
      {form3->Handle(),
       {394, 260},
       WS_THICKFRAME | WS_CAPTION,
       WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
      {form4->Handle(),
       {helpFrame.right - helpFrame.left, helpFrame.bottom - helpFrame.top},
       WS_SYSMENU | WS_CAPTION,
       WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
  };
  for (const Frame& frame : frames) {
    SCOPED_TRACE(WindowText(frame.window));
    RECT outer{};
    GetWindowRect(frame.window, &outer);
    EXPECT_EQ(outer.right - outer.left, frame.outer.cx);
    EXPECT_EQ(outer.bottom - outer.top, frame.outer.cy);
    const LONG style = GetWindowLongA(frame.window, GWL_STYLE);
    // Compared with the whole mask and not just with zero, as WS_CAPTION consists of two bits and
    // one of them alone would pass otherwise.
    EXPECT_EQ(style & frame.withStyle, frame.withStyle);
    EXPECT_EQ(style & frame.withoutStyle, 0);
    EXPECT_EQ(WindowText(frame.window), "Zelvora");
  }
  // The outer size expected above was computed from the window's own styles, so the client area is
  // measured here as well.
  EXPECT_EQ(ClientSize(form4->Handle()).cx, 479);
  EXPECT_EQ(ClientSize(form4->Handle()).cy, 306);
  // The Help window has no icon in its caption.
  EXPECT_TRUE(GetWindowLongA(form4->Handle(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  // The secondary windows belong to the main window.
  EXPECT_EQ(GetWindow(form3->Handle(), GW_OWNER), form1->Handle());
  EXPECT_EQ(GetWindow(form4->Handle(), GW_OWNER), form1->Handle());
}

TEST_F(WindowTest, TheSizeableWindowsCannotBeMadeSmallerThanTheirMinimum) {
  const struct {
    HWND window;
    POINT minimum;
  } rows[] = {{form1->Handle(), {565, 300}}, {form3->Handle(), {383, 260}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.minimum.x);
    // The window is asked for its limits without being resized. These are outer sizes: the main
    // window opens at its minimum, while About opens 394 wide and may shrink to 383.
    MINMAXINFO limits{};
    SendMessageA(row.window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, row.minimum.x);
    EXPECT_EQ(limits.ptMinTrackSize.y, row.minimum.y);
  }
}

// How a control's place changes when its window grows by 100 x 60.
struct AnchorRow {
  const char* form;
  const char* control;
  // A move of 100 or 60 means the control follows the right or bottom edge, a growth means it is
  // held at both edges, and zeros mean it stays at the left or top. Label3 with 0, 60, 0, 0 keeps
  // to the left and follows the bottom.
  int moveX, moveY, growX, growY;
};

class AnchorTest : public WindowTest, public ::testing::WithParamInterface<AnchorRow> {};

TEST_P(AnchorTest, KeepsItsDistancesWhenTheWindowGrows) {
  const AnchorRow& row = GetParam();
  // The casts give both branches the common base type that the conditional operator needs. Any
  // name but Form1 selects form3.
  FormWindow& window = std::strcmp(row.form, "Form1") == 0 ? static_cast<FormWindow&>(*form1)
                                                           : static_cast<FormWindow&>(*form3);
  const HWND control = window.Control(row.control);
  // Only differences are checked, so the window may start at any size as long as it grows by
  // exactly 100 x 60 from there.
  const SIZE client = ClientSize(window.Handle());
  const RECT before = window.PlaceOf(control);
  ResizeClient(window.Handle(), client.cx + 100, client.cy + 60);
  const RECT after = window.PlaceOf(control);
  EXPECT_EQ(after.left - before.left, row.moveX);
  EXPECT_EQ(after.top - before.top, row.moveY);
  EXPECT_EQ((after.right - after.left) - (before.right - before.left), row.growX);
  EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), row.growY);
}

INSTANTIATE_TEST_SUITE_P(Windows, AnchorTest,
                         ::testing::Values(AnchorRow{"Form1", "GroupBox1", 0, 0, 100, 60},
                                           AnchorRow{"Form1", "SpeedButton1", 0, 0, 0, 0},
                                           AnchorRow{"Form1", "Panel1", 0, 0, 100, 0},
                                           AnchorRow{"Form1", "PathLabel1", 0, 0, 100, 0},
                                           AnchorRow{"Form1", "GroupBox2", 0, 0, 100, 60},
                                           AnchorRow{"Form1", "PageControl1", 0, 0, 100, 60},
                                           AnchorRow{"Form1", "Memo1", 0, 0, 100, 60},
                                           AnchorRow{"Form1", "Button2", 100, 60, 0, 0},
                                           AnchorRow{"Form1", "Button1", 100, 60, 0, 0},
                                           AnchorRow{"Form1", "Image1", 100, 60, 0, 0},
                                           AnchorRow{"Form3", "GroupBox1", 0, 0, 100, 60},
                                           AnchorRow{"Form3", "Image2", 0, 0, 0, 0},
                                           AnchorRow{"Form3", "Memo1", 0, 0, 100, 60},
                                           AnchorRow{"Form3", "Label3", 0, 60, 0, 0},
                                           AnchorRow{"Form3", "RUrllabel2", 0, 60, 0, 0},
                                           AnchorRow{"Form3", "SpeedButton1", 100, 60, 0, 0},
                                           AnchorRow{"Form3", "Image1", 100, 60, 0, 0}),
                         [](const ::testing::TestParamInfo<AnchorRow>& info) {
                           return std::string(info.param.form) + "_" + info.param.control;
                         });

// Hands Tab straight to the windows' keyboard routing and dispatches nothing afterwards, so the
// focus moves only if the routing itself deals with the key.
void PressTab(HWND focus, bool backwards = false) {
  MSG message{};
  message.hwnd = focus;
  message.message = WM_KEYDOWN;
  message.wParam = VK_TAB;
  if (backwards) {
    // Shift is not part of the message; it is read from the thread's key states, where 0x80 marks
    // a key as held. The present states are fetched first so that the other keys keep theirs.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
  }
  FormWindow::RouteKeyboard(message);
  if (backwards) {
    // Shift has to be let go again, or the next Tab in the same test would still count as
    // backwards.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
  }
}

TEST_F(WindowTest, TabWalksTheMainWindowInItsFocusOrderPassingOverWhatCannotTakeIt) {
  SetFocus(form1->Button1);
  std::vector<HWND> reached;
  // There are five stops at start, so the sixth press shows that the walk begins again at Button3.
  for (int i = 0; i < 6; ++i) {
    PressTab(GetFocus());
    reached.push_back(GetFocus());
  }
  // "Başla" is disabled at start, "Rapor"'s memo is not showing and "Yardım"
  // comes last although it stands leftmost.
  EXPECT_EQ(reached, (std::vector<HWND>{form1->Button3, form1->PageControl1, form1->Memo1,
                                        form1->Button2, form1->Button1, form1->Button3}));
  PressTab(GetFocus(), true);
  EXPECT_EQ(GetFocus(), form1->Button1);

  // Enabled directly, without choosing a folder first. With the second page showing (index 1), the
  // walk from Button3 is Button4, the tabs, then Memo2 in place of Memo1.
  EnableWindow(form1->Button4, TRUE);
  form1->ShowPage("PageControl1", 1);
  SetFocus(form1->Button3);
  PressTab(GetFocus());
  EXPECT_EQ(GetFocus(), form1->Button4);
  PressTab(GetFocus());
  PressTab(GetFocus());
  EXPECT_EQ(GetFocus(), form1->Memo2);
}

TEST_F(WindowTest, SpeedButtonsNeverTakeTheFocus) {
  SetFocus(form1->Button3);
  SetFocus(form1->SpeedButton1);
  EXPECT_EQ(GetFocus(), form1->Button3);
  // A whole click, down and up, at a point inside the button. Afterwards the focus may be
  // elsewhere, just not on the speed button, so this check is looser than the one before.
  SendMessageA(form1->SpeedButton1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(form1->SpeedButton1, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_NE(GetFocus(), form1->SpeedButton1);
  for (HWND focusable : form1->FocusOrder()) EXPECT_NE(focusable, form1->SpeedButton1);
  // The size is asserted first because the next line reads element 0.
  ASSERT_EQ(form3->FocusOrder().size(), 1u);
  EXPECT_EQ(form3->FocusOrder()[0], form3->Memo1);
  ASSERT_EQ(form4->FocusOrder().size(), 1u);
  EXPECT_EQ(form4->FocusOrder()[0], form4->Memo1);
}

TEST_F(WindowTest, TheTabsShowTheirOwnMemoAndTheCommentPageComesFirst) {
  EXPECT_EQ(form1->ActivePage("PageControl1"), "TabSheet1");
  EXPECT_TRUE(IsWindowVisible(form1->Memo1));
  EXPECT_FALSE(IsWindowVisible(form1->Memo2));
  // TCM_SETCURSEL changes the tab without sending TCN_SELCHANGE, so the test sends the
  // notification itself, after the selection so that the new index is already in place. The cast
  // is needed because the code is a negative number and braces refuse to narrow it.
  NMHDR change{form1->PageControl1, 0, static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageA(form1->PageControl1, TCM_SETCURSEL, 1, 0);
  SendMessageA(form1->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(form1->ActivePage("PageControl1"), "TabSheet2");
  EXPECT_FALSE(IsWindowVisible(form1->Memo1));
  EXPECT_TRUE(IsWindowVisible(form1->Memo2));
}

// The colours a control is drawn in, as its window hands them out.
struct Drawn {
  COLORREF text, background;
};

// The window answers a WM_CTLCOLOR message by setting colours in the device context it is given.
// They must be read before the context is released; the brush that the message returns is not
// checked.
Drawn DrawnColours(HWND window, HWND control, UINT message) {
  const HDC dc = GetDC(control);
  SendMessageA(window, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  const Drawn drawn{GetTextColor(dc), GetBkColor(dc)};
  ReleaseDC(control, dc);
  return drawn;
}

// The message stands for the memo's state: an edit control asks with WM_CTLCOLOREDIT while it can
// be edited and with WM_CTLCOLORSTATIC when it is disabled or read-only. No memo has to be
// disabled for this, and the system colours expected in About are read at run time.
TEST_F(WindowTest, TheMemosAreDrawnInTheirColoursEnabledDisabledAndReadOnly) {
  const COLORREF teal = RGB(0, 128, 128), white = RGB(255, 255, 255);
  const struct {
    HWND window, memo;
    UINT message;
    COLORREF text, background;
  } rows[] = {
      {form1->Handle(), form1->Memo1, WM_CTLCOLOREDIT, white, teal},
      // A disabled memo (during a run) asks as a static control does.
      {form1->Handle(), form1->Memo1, WM_CTLCOLORSTATIC, white, teal},
      {form1->Handle(), form1->Memo2, WM_CTLCOLOREDIT, white, teal},
      {form4->Handle(), form4->Memo1, WM_CTLCOLORSTATIC, white, teal},
      {form3->Handle(), form3->Memo1, WM_CTLCOLORSTATIC, GetSysColor(COLOR_WINDOWTEXT),
       GetSysColor(COLOR_MENU)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    const Drawn drawn = DrawnColours(row.window, row.memo, row.message);
    EXPECT_EQ(drawn.text, row.text);
    EXPECT_EQ(drawn.background, row.background);
  }
  const LONG help = GetWindowLongA(form4->Memo1, GWL_STYLE);
  EXPECT_TRUE(help & ES_READONLY);
  EXPECT_TRUE(help & ES_CENTER);
  EXPECT_TRUE(help & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongA(form1->Memo2, GWL_STYLE) & ES_READONLY);
  EXPECT_FALSE(GetWindowLongA(form1->Memo1, GWL_STYLE) & ES_AUTOHSCROLL);  // lines wrap
}

}  // namespace
