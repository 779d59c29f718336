/*
 * Describes the window TForm1 as data: group boxes, a page control with two memos, and a row of
 * buttons. Controls name their parent by its text, so renaming one means changing its children
 * too. A rect is left, top, width and height within the parent: Panel1 starts at 103 in GroupBox1,
 * and PathLabel1 at 5 in Panel1.
 */
#include "form1_layout.h"

#include "size_grip.h"
#include "window_font.h"

namespace forms {

namespace {

const Colour kTeal = Rgb(0, 128, 128);

// The comment box and the report: bold white on teal, filling their page.
Control MemoOnPage(const char* name, const char* page) {
  // The designators must keep the order of Control's members, or the code does not compile. Tab
  // order 0 serves both memos, as each is alone on its page. The rect is the page's size at start,
  // inside a page control of 501 by 125.
  return {.name = name,
          .kind = ControlKind::Memo,
          .parent = page,
          .rect = {0, 0, 493, 97},
          .font = MemoFont(),
          .colour = kTeal,
          .focus = {0, true},
          .fillsParent = true,
          .memo = {.verticalScrollBar = true, .wordWrap = true}};
}

Form MakeLayout() {
  // The designed size is also the minimum, so the rects below are the smallest the anchors have to
  // work from. The frame accounts for the difference between the sizes: 565 - 558 = 7 across and
  // 300 - 274 = 26 down.
  Form form{
      .name = "Form1",
      .className = "TForm1",
      .caption = "Zelvora",
      .outerSize = {565, 300},
      .clientSize = {558, 274},
      .minimumOuterSize = {565, 300},
      .minimumClientSize = {558, 274},
      .borderStyle = BorderStyle::Sizeable,
      .position = Position::PrimaryScreenCentre,
      .font = WindowFont(),
  };
  // The list order puts parents first; the focus numbers are separate from it. Within GroupBox1
  // FocusChain gives Button1, Button3, Button4, PageControl1, Memo1, Memo2, Button2. Panel1 has
  // place 3 but takes no focus, and Button4 is in the chain although it starts disabled. The size
  // grip at the end meets the corner of the client area: 542 + 16 = 558 and 257 + 17 = 274.
  form.controls = {
      {.name = "GroupBox1",
       .kind = ControlKind::GroupBox,
       .rect = {7, 2, 544, 265},
       .anchors = kAllFour,
       .focus = {0, false}},
      {.name = "SpeedButton1",
       .kind = ControlKind::SpeedButton,
       .parent = "GroupBox1",
       .caption = "Dizin Seç",
       .rect = {17, 24, 75, 24}},
      {.name = "Panel1",
       .kind = ControlKind::Panel,
       .parent = "GroupBox1",
       .rect = {103, 24, 424, 23},
       .anchors = kLeftTopRight,
       .focus = {3, false},
       .lowered = true},
      {.name = "PathLabel1",
       .kind = ControlKind::PathLabel,
       .parent = "Panel1",
       .rect = {5, 4, 413, 14},
       .anchors = kLeftTopRight,
       .leftToRight = true},
      {.name = "GroupBox2",
       .kind = ControlKind::GroupBox,
       .parent = "GroupBox1",
       .rect = {13, 60, 521, 157},
       .anchors = kAllFour,
       .focus = {4, false}},
      {.name = "PageControl1",
       .kind = ControlKind::PageControl,
       .parent = "GroupBox2",
       .rect = {9, 14, 501, 125},
       .anchors = kAllFour,
       .focus = {0, true},
       .minimumSize = {270, 100},
       .activePage = "TabSheet1"},
      {.name = "TabSheet1",
       .kind = ControlKind::TabSheet,
       .parent = "PageControl1",
       .caption = "Yorumunuz",
       .focus = {0, false}},
      MemoOnPage("Memo1", "TabSheet1"),
      {.name = "TabSheet2",
       .kind = ControlKind::TabSheet,
       .parent = "PageControl1",
       .caption = "Rapor",
       .focus = {1, false}},
      MemoOnPage("Memo2", "TabSheet2"),
      // "Yardım" comes last in the focus order although it stands leftmost.
      {.name = "Button2",
       .kind = ControlKind::PushButton,
       .parent = "GroupBox1",
       .caption = "Yardım",
       .rect = {238, 229, 66, 24},
       .anchors = kRightBottom,
       .focus = {5, true}},
      {.name = "Button3",
       .kind = ControlKind::PushButton,
       .parent = "GroupBox1",
       .caption = "Hakkında",
       .rect = {310, 229, 66, 24},
       .anchors = kRightBottom,
       .focus = {1, true}},
      {.name = "Button4",
       .kind = ControlKind::PushButton,
       .parent = "GroupBox1",
       .caption = "Başla",
       .rect = {382, 229, 66, 24},
       .anchors = kRightBottom,
       .focus = {2, true},
       .enabled = false},
      {.name = "Button1",
       .kind = ControlKind::PushButton,
       .parent = "GroupBox1",
       .caption = "Çık",
       .rect = {454, 229, 66, 24},
       .anchors = kRightBottom,
       .focus = {0, true}},
      SizeGrip({542, 257, 16, 17}),
  };
  return form;
}

}  // namespace

// Built once, at the first call, and shared by later callers; being const and static, it keeps
// pointers from Find and ChildrenOf valid until the program ends.
const Form& TForm1Layout() {
  static const Form layout = MakeLayout();
  return layout;
}

}  // namespace forms
