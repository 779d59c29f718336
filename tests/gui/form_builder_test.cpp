// The windows as their layouts describe them: each control in its parent at
// its place, following its anchors when the window grows, never smaller than
// the window's minimum.
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "RUrllabel.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "form1_layout.h"
#include "form3_layout.h"
#include "form4_layout.h"
#include "form_builder.h"

namespace {

using forms::Control;
using forms::Form;

// Holds the forms against their layout tables: one suite runs for TForm1, TForm3 and TForm4, with
// make building the window and layout giving the expected values. Controls are looked up by name,
// and a null parent stands for the window itself. For resizing, GrowthOf and MoveOf work out from
// the anchors what should happen, following the chain of parents, and the test compares that with
// the geometry reached. A separate test checks labels sized to their text, which depend on an
// installed font.
struct Window {
  const char* name;
  const Form& (*layout)();
  std::function<std::unique_ptr<QWidget>(QWidget* mainWindow)> make;
};

void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

const Window kWindows[] = {
    {"TForm1", forms::TForm1Layout, [](QWidget*) { return std::make_unique<TForm1>(); }},
    {"TForm3", forms::TForm3Layout, [](QWidget* m) { return std::make_unique<TForm3>(m); }},
    {"TForm4", forms::TForm4Layout, [](QWidget* m) { return std::make_unique<TForm4>(m); }},
};

class FormBuilderTest : public ::testing::TestWithParam<Window> {
 protected:
  const Form& layout() const { return GetParam().layout(); }
  QWidget* ControlNamed(const char* name) const { return ControlOf<QWidget>(*window, name); }

  QWidget mainWindow;
  // Made by a member initialiser after mainWindow and destroyed before it; otherwise the parent
  // would delete the window first and the pointer would delete it again.
  std::unique_ptr<QWidget> window = GetParam().make(&mainWindow);
};

// Such a control gets its place from its container, so these tests do not hold it to its own
// rectangle or anchors.
bool PlacedByItsParent(const Control& c) {
  return c.fillsParent || c.kind == forms::ControlKind::TabSheet;
}

TEST_P(FormBuilderTest, EveryControlStandsInItsParentWhereTheLayoutPutsIt) {
  EXPECT_EQ(window->size(), QSize(layout().clientSize.width, layout().clientSize.height));
  EXPECT_EQ(window->windowTitle(), "Zelvora");
  for (const Control& c : layout().controls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = ControlNamed(c.name);
    ASSERT_NE(widget, nullptr);
    if (c.parent == nullptr) {
      EXPECT_EQ(widget->parentWidget(), window.get());
    } else if (c.kind != forms::ControlKind::TabSheet) {  // a page sits in the tabs' stack
      EXPECT_EQ(widget->parentWidget(), ControlNamed(c.parent));
    }
    if (PlacedByItsParent(c)) continue;
    EXPECT_EQ(widget->pos(), QPoint(c.rect.left, c.rect.top));
    // The size of a control that fits its text depends on the font in use, so only its position is
    // compared.
    if (!c.sizedToText) {
      EXPECT_EQ(widget->size(), QSize(c.rect.width, c.rect.height));
    }
  }
}

// How much a control's size changes when the window grows by `grown`: a
// control anchored on both sides of an axis takes its parent's growth.
QSize GrowthOf(const Form& layout, const char* name, QSize grown) {
  // The recursion ends at the window. For growth (142, 126), a box anchored left, right and top
  // grows by (142, 0), and a child of it anchored on four sides also by (142, 0), not (142, 126).
  if (name == nullptr) return grown;
  const Control& c = *layout.Find(name);
  const QSize parent = GrowthOf(layout, c.parent, grown);
  if (PlacedByItsParent(c)) return parent;
  return QSize(c.anchors.left && c.anchors.right ? parent.width() : 0,
               c.anchors.top && c.anchors.bottom ? parent.height() : 0);
}

QPoint MoveOf(const Form& layout, const Control& c, QSize grown) {
  const QSize parent = GrowthOf(layout, c.parent, grown);
  // Anchored to the far side only, a control moves by its parent's growth; anchored to both sides
  // it stretches in place, and to the near side alone it stays.
  return QPoint(!c.anchors.left && c.anchors.right ? parent.width() : 0,
                !c.anchors.top && c.anchors.bottom ? parent.height() : 0);
}

TEST_P(FormBuilderTest, ControlsFollowTheirAnchorsWhenTheWindowGrows) {
  if (layout().borderStyle == forms::BorderStyle::Dialog) GTEST_SKIP() << "a fixed frame";
  std::map<std::string, QRect> designed;
  for (const Control& c : layout().controls) designed[c.name] = ControlNamed(c.name)->geometry();
  window->show();
  const QSize grown(142, 126);
  const QSize target = window->size() + grown;
  window->resize(target);
  // Ends the test on a timeout, since the geometry compared below means nothing until the platform
  // has applied the size.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == target; }));

  for (const Control& c : layout().controls) {
    SCOPED_TRACE(c.name);
    if (c.kind == forms::ControlKind::TabSheet) continue;  // a hidden page is sized when shown
    if (c.fillsParent) {
      EXPECT_EQ(ControlNamed(c.name)->size(), ControlNamed(c.name)->parentWidget()->size());
      continue;
    }
    const QRect before = designed[c.name];
    const QRect expected(before.topLeft() + MoveOf(layout(), c, grown),
                         before.size() + GrowthOf(layout(), c.name, grown));
    EXPECT_EQ(ControlNamed(c.name)->geometry(), expected);
  }
}

TEST_P(FormBuilderTest, CannotBeMadeSmallerThanItsMinimum) {
  // A dialog's frame is fixed, so its one size is also its minimum.
  const forms::Size minimum = layout().borderStyle == forms::BorderStyle::Dialog
                                  ? layout().clientSize
                                  : layout().minimumClientSize;
  window->show();
  window->resize(200, 100);
  QApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(minimum.width, minimum.height));
}

TEST_P(FormBuilderTest, OnlyTheControlsOfTheFocusOrderTakeTheFocus) {
  for (const Control& c : layout().controls) {
    SCOPED_TRACE(c.name);
    const QWidget* widget = ControlNamed(c.name);
    // Taking the focus is not enough: without a tab order the control must refuse it. Tab sheets
    // outside the order are left unchecked.
    if (c.focus.takesFocus && c.focus.tabOrder != forms::kNoTabOrder) {
      EXPECT_NE(widget->focusPolicy(), Qt::NoFocus);
    } else if (c.kind != forms::ControlKind::TabSheet) {
      EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, FormBuilderTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window>& info) {
                           // Becomes part of the test's name, so it must be unique and made of
                           // letters, digits or underscores.
                           return std::string(info.param.name);
                         });

// With the original's face the labels that take the size of their caption
// come out exactly as large as on the original platform.
TEST(ClassicFontTest, LabelsSizedToTheirCaptionsHaveTheOriginalsSizes) {
  // With a substitute face the captions would measure differently, so the test is skipped rather
  // than failed.
  if (!QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
    GTEST_SKIP() << "\"MS Sans Serif\" (Debian's fonts-wine) is not installed";
  }
  QWidget mainWindow;
  TForm3 about(&mainWindow);
  EXPECT_EQ(about.Label3->size(), QSize(24, 13));   // "Site :"
  EXPECT_EQ(about.Label4->size(), QSize(33, 13));   // "Posta :"
  EXPECT_EQ(about.Label6->size(), QSize(106, 13));  // "Her ihtimale karşı Not :"
  EXPECT_EQ(about.RUrllabel1->height(), 13);
  EXPECT_EQ(about.RUrllabel2->height(), 13);
}

}  // namespace
