// The window layouts as data: every control sits in a parent that exists,
// inside it, and the keyboard visits the controls in the designed order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "focus_chain.h"
#include "form1_layout.h"
#include "form3_layout.h"
#include "form4_layout.h"

namespace {

using forms::Control;
using forms::Form;

// Holds a function, not the Form itself, so a parameter stays cheap to copy and the layout is
// fetched when a test body calls it.
struct Layout {
  const char* name;
  const Form& (*form)();
};

// Found by GoogleTest through the argument's namespace; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class FormLayoutTest : public ::testing::TestWithParam<Layout> {};

// Rectangles are measured inside the parent's area, so the limit is the parent's size, or the
// window's client size when the control names no parent.
forms::Size ClientSizeOf(const Form& form, const Control* parent) {
  if (parent == nullptr) return form.clientSize;
  return {parent->rect.width, parent->rect.height};
}

// One pass in list order does both name checks: a name enters the set as its control is reached,
// so a parent is found there when it was listed earlier.
TEST_P(FormLayoutTest, EveryControlHasAUniqueNameAndAnEarlierParentItFitsInto) {
  const Form& form = GetParam().form();
  std::set<std::string> seen;
  for (const Control& control : form.controls) {
    SCOPED_TRACE(control.name);
    EXPECT_TRUE(seen.insert(control.name).second) << "named twice";
    if (control.parent != nullptr) {
      EXPECT_TRUE(seen.count(control.parent)) << "parent missing or after its child";
    }
    // These two sorts skip the rectangle checks below, but their names and parents have already
    // been tested above.
    if (control.fillsParent || control.kind == forms::ControlKind::TabSheet) continue;
    const forms::Size room =
        ClientSizeOf(form, control.parent ? form.Find(control.parent) : nullptr);
    // Touching the edge is allowed: in a parent 100 wide, a control at left 17 may be up to 83
    // wide, as 17 + 83 = 100.
    EXPECT_GE(control.rect.left, 0);
    EXPECT_GE(control.rect.top, 0);
    EXPECT_LE(control.rect.left + control.rect.width, room.width);
    EXPECT_LE(control.rect.top + control.rect.height, room.height);
  }
}

// Equal sizes pass, so a window that may not shrink below its design fits the rule too.
TEST_P(FormLayoutTest, TheMinimumSizeIsNoLargerThanTheDesignedSize) {
  const Form& form = GetParam().form();
  EXPECT_LE(form.minimumClientSize.width, form.clientSize.width);
  EXPECT_LE(form.minimumClientSize.height, form.clientSize.height);
  EXPECT_EQ(form.caption, "Zelvora");
}

INSTANTIATE_TEST_SUITE_P(Windows, FormLayoutTest,
                         ::testing::Values(Layout{"TForm1", forms::TForm1Layout},
                                           Layout{"TForm3", forms::TForm3Layout},
                                           Layout{"TForm4", forms::TForm4Layout}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.name);
                         });

// Names instead of pointers let a failed comparison print a readable order.
std::vector<std::string> NamesOf(const std::vector<const Control*>& controls) {
  std::vector<std::string> names;
  for (const Control* control : controls) names.push_back(control->name);
  return names;
}

// The chain comes from the layout alone, so both memos are in it although they sit on different
// pages; a running window visits just the memo of the page in front.
TEST(FocusChain, MainWindowFromCikThroughTheTabsToYardimLast) {
  EXPECT_EQ(NamesOf(forms::FocusChain(forms::TForm1Layout())),
            (std::vector<std::string>{"Button1", "Button3", "Button4", "PageControl1", "Memo1",
                                      "Memo2", "Button2"}));
}

TEST(FocusChain, OnlyTheMemoInAboutAndHelp) {
  EXPECT_EQ(NamesOf(forms::FocusChain(forms::TForm3Layout())), std::vector<std::string>{"Memo1"});
  EXPECT_EQ(NamesOf(forms::FocusChain(forms::TForm4Layout())), std::vector<std::string>{"Memo1"});
}

// Inner carries order 0 and would compete with First if its box let it through. Second is listed
// before First, so the result also shows that the order number decides, not the place in the list.
TEST(FocusChain, AContainerWithoutTabOrderHidesItsControls) {
  Form form;
  form.controls = {
      {.name = "Box", .kind = forms::ControlKind::GroupBox},
      {.name = "Inner",
       .kind = forms::ControlKind::PushButton,
       .parent = "Box",
       .focus = {0, true}},
      {.name = "Second", .kind = forms::ControlKind::PushButton, .focus = {1, true}},
      {.name = "First", .kind = forms::ControlKind::PushButton, .focus = {0, true}},
  };
  EXPECT_EQ(NamesOf(forms::FocusChain(form)), (std::vector<std::string>{"First", "Second"}));
}

}  // namespace
