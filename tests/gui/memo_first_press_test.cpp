// The first mouse press in the comment box empties it, once in the
// program's life.
#include <QPlainTextEdit>
#include <QTest>

#include "main_window_fixture.h"

namespace {

// Checks that a press of the left, right or middle button in the comment box empties it once, even
// of text typed by keyboard before, and that later clicks keep the text. FirstMemoClick carries
// this state: it is true until the first press and false afterwards, and a click on the report
// does not change it.
class MemoFirstPressTest : public MainWindowTest,
                           public ::testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(MemoFirstPressTest, EmptiesTextTypedBeforeTheFirstPressOnly) {
  form.Memo1->setFocus();
  QTest::keyClicks(form.Memo1, "klavyeden");
  ASSERT_EQ(form.Memo1->toPlainText(), "klavyeden");

  // Mouse events go to the viewport, the child widget that receives them in a QPlainTextEdit.
  QTest::mousePress(form.Memo1->viewport(), GetParam(), Qt::NoModifier, QPoint(10, 10));
  QTest::mouseRelease(form.Memo1->viewport(), GetParam(), Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(FirstMemoClick);

  QTest::keyClicks(form.Memo1, "yorum");
  QTest::mouseClick(form.Memo1->viewport(), GetParam(), Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(form.Memo1->toPlainText(), "yorum");
}

INSTANTIATE_TEST_SUITE_P(AnyButton, MemoFirstPressTest,
                         ::testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton));

TEST_F(MainWindowTest, PressesOnTheReportLeaveTheCommentBoxAlone) {
  form.Memo1->setPlainText("yorum");
  form.PageControl1->setCurrentWidget(form.TabSheet2);
  QTest::mouseClick(form.Memo2->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(form.Memo1->toPlainText(), "yorum");
  EXPECT_TRUE(FirstMemoClick);
}

}  // namespace
