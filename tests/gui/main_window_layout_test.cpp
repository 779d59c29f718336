// The main window's controls, their places, looks and anchors.
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

#include "Pathlab.h"
#include "main_window_fixture.h"

namespace {

using MainWindowLayoutTest = MainWindowTest;

// Where a control stands from the bottom-right corner of its parent.
QPoint FromBottomRight(const QWidget* control) {
  // QRect::right() is left + width - 1, so a control flush with the edge gives 1, not 0: in a
  // parent 100 wide, left 80 and width 20 give 100 - 99. The test compares distances with each
  // other, so the offset cancels out.
  const QWidget* parent = control->parentWidget();
  return QPoint(parent->width() - control->geometry().right(),
                parent->height() - control->geometry().bottom());
}

// From 558 by 274 to 700 by 400 the window gains 142 and 126 pixels. Stretching controls must grow
// by these amounts, while cornered ones keep their size of gap to the bottom right.
TEST_F(MainWindowLayoutTest, EnlargingStretchesTheBoxesAndMovesTheButtonsWithTheCorner) {
  std::vector<QWidget*> cornered = {form.Button2, form.Button3, form.Button4, form.Button1,
                                    form.Image1};
  std::vector<QPoint> distances;
  // Measured before the resize; the index printed on a failure is the control's place in the list
  // above.
  for (QWidget* control : cornered) distances.push_back(FromBottomRight(control));
  const int panelWidth = form.Panel1->width(), labelWidth = form.PathLabel1->width();
  const QSize memo = form.Memo1->size();

  form.resize(700, 400);
  // Lets pending layout events settle before positions are read.
  QApplication::processEvents();
  ASSERT_EQ(form.size(), QSize(700, 400));
  for (size_t i = 0; i < cornered.size(); ++i) {
    EXPECT_EQ(FromBottomRight(cornered[i]), distances[i]) << i;
  }
  EXPECT_EQ(form.Panel1->width(), panelWidth + 142);
  EXPECT_EQ(form.PathLabel1->width(), labelWidth + 142);
  EXPECT_EQ(form.Memo1->size(), memo + QSize(142, 126));
  // The memo has to fill its page, not merely grow by the same amount as the window.
  EXPECT_EQ(form.Memo1->size(), form.TabSheet1->size());
  // This button is anchored to the top left and must not move at all.
  EXPECT_EQ(form.SpeedButton1->pos(), QPoint(17, 24));

  // Going back to the designed size must restore the memo exactly, so repeated resizing cannot
  // leave it a little larger or smaller.
  form.resize(558, 274);
  QApplication::processEvents();
  EXPECT_EQ(form.Memo1->size(), memo);
}

TEST_F(MainWindowLayoutTest, CannotBeMadeSmallerThanItsDesignedSize) {
  EXPECT_EQ(form.minimumSize(), QSize(558, 274));
  form.resize(300, 200);
  QApplication::processEvents();
  // The request for 300 by 200 is raised to the minimum in both directions.
  EXPECT_EQ(form.size(), QSize(558, 274));
  EXPECT_EQ(form.PageControl1->minimumSize(), QSize(270, 100));
}

TEST_F(MainWindowLayoutTest, KindsAndCaptions) {
  EXPECT_EQ(form.windowTitle(), "Zelvora");
  EXPECT_TRUE(form.GroupBox1->title().isEmpty());
  EXPECT_TRUE(form.GroupBox2->title().isEmpty());
  EXPECT_EQ(form.SpeedButton1->text(), QString::fromUtf8("Dizin Seç"));
  EXPECT_EQ(form.SpeedButton1->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form.Panel1->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(form.Panel1->frameShape(), QFrame::Panel);
  EXPECT_TRUE(form.PathLabel1->Caption().isEmpty());
  EXPECT_EQ(form.PathLabel1->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(form.Button2->text(), QString::fromUtf8("Yardım"));
  EXPECT_EQ(form.Button3->text(), QString::fromUtf8("Hakkında"));
  EXPECT_EQ(form.Button4->text(), QString::fromUtf8("Başla"));
  EXPECT_EQ(form.Button1->text(), QString::fromUtf8("Çık"));
  // Disabled because the fixture has not chosen a folder yet.
  EXPECT_FALSE(form.Button4->isEnabled());
  ASSERT_EQ(form.PageControl1->count(), 2);
  EXPECT_EQ(form.PageControl1->tabText(0), "Yorumunuz");
  EXPECT_EQ(form.PageControl1->tabText(1), "Rapor");
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
  // Each memo belongs to its own page, so changing the tab swaps the comment for the report.
  EXPECT_EQ(form.Memo1->parentWidget(), form.TabSheet1);
  EXPECT_EQ(form.Memo2->parentWidget(), form.TabSheet2);
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(form.Memo2->isReadOnly());
  EXPECT_FALSE(form.Image1->pixmap().isNull());
  EXPECT_FALSE(form.windowIcon().isNull());
}

TEST_F(MainWindowLayoutTest, FontsAndColours) {
  // "MS Sans Serif" where it is installed, else the current font, with
  // characters 11 pixels high.
  const QFont font = form.font();
  const QString classic = QStringLiteral("MS Sans Serif");
  // The expected family follows the same rule as the window, so the test passes on machines with
  // and without the classic font.
  EXPECT_EQ(font.family(), QFontDatabase::hasFamily(classic)
                               ? classic
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  // pixelSize() gives -1 for a font sized in points, so this also proves that the size was set in
  // pixels.
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_FALSE(font.bold());
  EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
  // The button shows the window's font without a change; the memos below differ from it in weight
  // alone.
  EXPECT_EQ(form.Button1->font(), font);
  for (QPlainTextEdit* memo : {form.Memo1, form.Memo2}) {
    EXPECT_TRUE(memo->font().bold());
    EXPECT_EQ(memo->font().family(), font.family());
    EXPECT_EQ(memo->font().pixelSize(), 11);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(0, 128, 128));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  }
}

TEST_F(MainWindowLayoutTest, SizeGripLetsTheWindowFaceShowThrough) {
  const QImage shot = form.grab().toImage();
  const QColor face = form.palette().color(QPalette::Window);
  // The picture has rows 0 to 273, so this is the bottom row, and 542 is 558 - 16, sixteen columns
  // from the right edge. The face colour here means that the grip paints no background of its own.
  EXPECT_EQ(QColor(shot.pixel(542, 273)), face);  // the grip's bottom-left pixel
  // The pixels 4 and 5 columns further on must be white and grey, so the grip's own lines are
  // still drawn.
  EXPECT_EQ(QColor(shot.pixel(542 + 4, 273)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(shot.pixel(542 + 5, 273)), QColor(127, 127, 127));
}

TEST_F(MainWindowLayoutTest, TabGoesFromCikThroughTheTabsToYardimLast) {
  form.activateWindow();
  // The application reports a focus widget while one of its windows is active, and the key presses
  // below are sent to that widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), form.Button1);
  form.Button4->setEnabled(true);  // as after the first folder choice

  // The list starts with the widget in focus and takes six Tabs, so its seventh entry shows the
  // chain closing at Button1 again.
  std::vector<QWidget*> order = {QApplication::focusWidget()};
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(QApplication::focusWidget());
  }
  // The tab widget passes its focus on to its tab bar, so the bar is what appears here. Memo2 is
  // absent because its page is hidden. Going from Memo1 to Button2 also shows that Tab leaves the
  // comment box instead of being typed into it.
  const std::vector<QWidget*> expected = {
      form.Button1, form.Button3, form.Button4, form.PageControl1->findChild<QTabBar*>(),
      form.Memo1,   form.Button2, form.Button1};
  EXPECT_EQ(order, expected);
}

TEST_F(MainWindowLayoutTest, IsCentredOnThePrimaryScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint offset = form.geometry().center() - screen.center();
  // One pixel is allowed because the centre of an even-sized rectangle is rounded: columns 0 to
  // 557 have their centre at 278.
  EXPECT_LE(std::abs(offset.x()), 1);
  EXPECT_LE(std::abs(offset.y()), 1);
}

}  // namespace

namespace {

// Colours in a picture of a widget.
std::set<QRgb> ColoursOf(QWidget* widget) {
  const QImage shot = widget->grab().toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); ++y) {
    // Forces full opacity, so that a pixel such as 0x00FFFFFF equals the opaque values from
    // QColor::rgb() in the lookups.
    for (int x = 0; x < shot.width(); ++x) colours.insert(shot.pixel(x, y) | 0xFF000000);
  }
  return colours;
}

// Disabled during a run, the comment box keeps its teal but its text greys,
// so that a person sees that typing is off.
TEST_F(MainWindowTest, TheDisabledCommentBoxGreysItsText) {
  // Without text there would be no white in the box, and the check after disabling would prove
  // nothing.
  form.Memo1->setPlainText(QStringLiteral("yorum yorum yorum"));
  const QRgb white = QColor(Qt::white).rgb();
  const QRgb teal = QColor(0, 128, 128).rgb();
  // The viewport alone is looked at, since the frame and scroll bar have colours of their own that
  // could include white.
  EXPECT_TRUE(ColoursOf(form.Memo1->viewport()).count(white));

  form.Memo1->setEnabled(false);
  const std::set<QRgb> disabled = ColoursOf(form.Memo1->viewport());
  EXPECT_FALSE(disabled.count(white));
  EXPECT_TRUE(disabled.count(teal));
  // Rounded down per channel: (255 + 0) / 2 gives 127 for red, and (255 + 128) / 2 gives 191 for
  // green and blue.
  EXPECT_TRUE(disabled.count(QColor(127, 191, 191).rgb()));  // halfway from white to teal
}

}  // namespace
