// The About window: refused closes, "OK", its anchors and minimum size, the
// note, the links, the picture and the title fonts.
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RUrllabel.h"
#include "Unit3.h"
#include "maker_addresses.h"

namespace {

// Runs a real TForm3 as the child of a plain widget that stands for the main window, and checks it
// by what a user could do or see: clicks, keys, resizing, geometry and grabbed pixels. Tests about
// closing first call ShowOverDisabledMainWindow, and expect the main window to be enabled again
// once the form is hidden through OK. The parameterised suites derive from this fixture and supply
// a way to close or a size to request. The platform may answer a resize later, so tests that
// resize go through ResizeTo, which waits.
class AboutWindowTest : public ::testing::Test {
 protected:
  void ShowOverDisabledMainWindow() {
    mainWindow.setEnabled(false);
    form.show();
  }

  // Resizes the shown window and waits for the platform to report the size.
  void ResizeTo(QSize size, QSize expected) {
    // The two sizes differ when the window's minimum applies: a request for 300 x 150 ends at 375
    // x 233. A wait that times out fails the test but lets it go on.
    form.resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.size() == expected; }, 2000))
        << "size " << form.width() << " x " << form.height();
  }

  // Declared before form, which takes it as parent, so it is destroyed after form; in the other
  // order the parent would delete a child that is itself a member.
  QWidget mainWindow;
  TForm3 form{&mainWindow};
};

struct CloseRequest {
  const char* name;
  std::function<void(TForm3&)> request;
};

void PrintTo(const CloseRequest& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class AboutWindowCloseTest : public AboutWindowTest,
                             public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(AboutWindowCloseTest, IsRefusedSoThatOnlyOkLeadsBack) {
  ShowOverDisabledMainWindow();
  GetParam().request(form);
  // Lets a close that was merely queued take effect before the form is expected to be still
  // visible.
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(mainWindow.isEnabled());

  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
}

// The first request goes through QWidget, the second through the QWindow behind it, which exists
// because the test has shown the form. Both calls return false when the close event is ignored.
INSTANTIATE_TEST_SUITE_P(
    Requests, AboutWindowCloseTest,
    ::testing::Values(CloseRequest{"WidgetClose", [](TForm3& form) { EXPECT_FALSE(form.close()); }},
                      CloseRequest{
                          "WindowSystemClose",
                          [](TForm3& form) { EXPECT_FALSE(form.windowHandle()->close()); }}),
    [](const ::testing::TestParamInfo<CloseRequest>& info) { return info.param.name; });

// The keyboard of a dialog: Enter and Escape, wherever the focus is, press
// "OK".
TEST_F(AboutWindowTest, EnterAndEscapePressOk) {
  // Key_Return is the main Enter key, Key_Enter the one on the keypad. One form serves the three
  // passes, so each pass disables the main window and shows the form again.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    ShowOverDisabledMainWindow();
    form.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the wait comes before
    // setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, key);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());
  }
}

TEST_F(AboutWindowTest, HasASizeableFrameWithoutCaptionButtons) {
  EXPECT_EQ(form.size(), QSize(386, 233));
  EXPECT_EQ(form.minimumSize(), QSize(375, 233));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags & Qt::MSWindowsFixedSizeDialogHint);
}

// A control's distances from the left and the bottom, and from the right and
// the bottom, of the window.
QPoint FromBottomLeft(const QWidget* control, const QWidget* window) {
  // QRect::bottom() is y + height - 1, so the result is one more than the visible gap: y 210 and
  // height 13 in a window 233 high give 233 - 222 = 11. Measurements before and after a resize
  // carry the same 1, so comparing them is exact.
  return QPoint(control->x(), window->height() - control->geometry().bottom());
}

QPoint FromBottomRight(const QWidget* control, const QWidget* window) {
  return QPoint(window->width() - control->geometry().right(),
                window->height() - control->geometry().bottom());
}

struct ResizeCase {
  const char* name;
  QSize requested;
  QSize reached;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class AboutWindowResizeTest : public AboutWindowTest,
                              public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(AboutWindowResizeTest, TheBoxAndTheNoteStretchTheAddressesAndOkKeepTheirCorners) {
  form.show();
  const std::vector<QWidget*> bottomLeft = {form.Label3, form.RUrllabel1, form.Label4,
                                            form.RUrllabel2};
  const std::vector<QWidget*> bottomRight = {form.SpeedButton1, form.Image1};
  std::vector<QPoint> left, right;
  for (QWidget* c : bottomLeft) left.push_back(FromBottomLeft(c, &form));
  for (QWidget* c : bottomRight) right.push_back(FromBottomRight(c, &form));
  const QSize box = form.GroupBox1->size(), note = form.Memo1->size();
  const QPoint picture = form.Image2->pos();

  const ResizeCase& c = GetParam();
  ResizeTo(c.requested, c.reached);
  // Relative to the size at first show, so it can be negative: the smallest case gives 375 - 386 =
  // -11 in width and 0 in height, and the box and the note must shrink by as much.
  const QSize grown = c.reached - QSize(386, 233);
  for (size_t i = 0; i < bottomLeft.size(); ++i) {
    EXPECT_EQ(FromBottomLeft(bottomLeft[i], &form), left[i]) << i;
  }
  for (size_t i = 0; i < bottomRight.size(); ++i) {
    EXPECT_EQ(FromBottomRight(bottomRight[i], &form), right[i]) << i;
  }
  EXPECT_EQ(form.GroupBox1->size(), box + grown);
  EXPECT_EQ(form.Memo1->size(), note + grown);
  EXPECT_EQ(form.Image2->pos(), picture);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AboutWindowResizeTest,
    ::testing::Values(ResizeCase{"Larger", {486, 283}, {486, 283}},
                      ResizeCase{"Wider", {586, 233}, {586, 233}},
                      ResizeCase{"SmallerThanTheMinimum", {300, 150}, {375, 233}}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

TEST_F(AboutWindowTest, CentredOnTheDesktopWhenFirstShownThenKeepsPlaceAndSize) {
  form.show();
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  // The virtual geometry spans the screens of the desktop together, not the primary one alone. The
  // allowance of 2 covers halves lost when an odd size is centred.
  EXPECT_LE((form.frameGeometry().center() - desktop.center()).manhattanLength(), 2);

  form.move(20, 30);
  ResizeTo({450, 260}, {450, 260});
  const QRect kept = form.geometry();
  form.SpeedButton1Click();
  form.show();
  EXPECT_EQ(form.geometry(), kept);
}

TEST_F(AboutWindowTest, NoteIsAQuotationAndItsAuthor) {
  const QStringList lines = form.Memo1->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 8);
  // Turkish pairs i with İ and ı with I, so capitals are made by that language's rules. A line
  // equal to its own capitals contains no small letter.
  const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
  for (int i = 0; i < 3; ++i) {
    int small = 0, capital = 0;
    for (QChar ch : lines[i]) {
      small += ch.isLower();
      capital += ch.isUpper();
    }
    EXPECT_GT(small, 3 * capital) << lines[i].toStdString();
  }
  for (int i = 3; i < 6; ++i) {
    EXPECT_FALSE(lines[i].isEmpty());
    EXPECT_EQ(lines[i], turkish.toUpper(lines[i]));
  }
  EXPECT_TRUE(lines[6].isEmpty());
  EXPECT_EQ(lines[7], turkish.toUpper(lines[7]));
  EXPECT_TRUE(lines[7].endsWith(QLatin1Char('.')));
  EXPECT_TRUE(form.Memo1->isReadOnly());
}

TEST_F(AboutWindowTest, OnlyTheNoteTakesTheKeyboardFocus) {
  QStringList focusable;
  // findChildren also descends into the text box, so its viewport and scroll bars are checked too
  // and must refuse the focus.
  for (QWidget* child : form.findChildren<QWidget*>()) {
    if (child->focusPolicy() != Qt::NoFocus) focusable << child->metaObject()->className();
  }
  EXPECT_EQ(focusable, QStringList{QStringLiteral("QPlainTextEdit")});
}

TEST_F(AboutWindowTest, AddressLabelsOpenTheMakersSiteAndMail) {
  std::vector<QString> opened;
  for (TRUrllabel* label : {form.RUrllabel1, form.RUrllabel2}) {
    // Replaced before the clicks, so a link is recorded here instead of being opened.
    label->OpenLink = [&](const QString& link) { opened.push_back(link); };
  }
  form.show();
  EXPECT_EQ(form.RUrllabel1->text(), QLatin1String(MakerWebAddress));
  EXPECT_EQ(form.RUrllabel2->text(), QLatin1String(MakerMailAddress));
  QTest::mouseClick(form.RUrllabel1, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  QTest::mouseClick(form.RUrllabel2, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(opened,
            (std::vector<QString>{QLatin1String(MakerWebAddress),
                                  QLatin1String("mailto:") + QLatin1String(MakerMailAddress) +
                                      QLatin1String("?Subject=")}));
  for (TRUrllabel* label : {form.RUrllabel1, form.RUrllabel2}) {
    EXPECT_EQ(label->FontColor(), QColor(0, 0, 255));
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
  }
}

// Stretched as Windows stretches a picture: each pixel becomes a block of
// its own colour, nothing is smoothed.
TEST_F(AboutWindowTest, ShowsThePictureStretchedWithoutSmoothing) {
  EXPECT_EQ(form.Image2->pixmap().size(), QSize(32, 33));
  EXPECT_TRUE(form.Image2->hasScaledContents());
  EXPECT_EQ(form.Image2->size(), QSize(74, 83));
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(16, 17));
  // QImage's comparison needs equal formats, so both sides are converted. 32 columns spread over
  // 74 give blocks 2 or 3 pixels wide, which smoothing would blend at their edges.
  const QImage drawn = form.Image2->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage blocks = form.Image2->pixmap()
                            .toImage()
                            .scaled(74, 83, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(drawn, blocks);
}

// As in a Windows edit control, a line that the bottom edge would cut is
// not drawn: below the last whole line the note shows its background only.
TEST_F(AboutWindowTest, TheNoteShowsWholeLinesOnly) {
  form.show();
  QCoreApplication::processEvents();
  QWidget* viewport = form.Memo1->viewport();
  const QImage shot = viewport->grab().toImage();
  const QRgb background = form.Memo1->palette().color(QPalette::Base).rgb();
  int lowestInk = -1;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      // Rows are read from top to bottom, so the last assignment leaves the lowest row with ink;
      // -1 means there was none.
      if (shot.pixel(x, y) != background) lowestInk = y;
    }
  }
  // The text starts below the document's margin, one line every lineSpacing.
  const int margin = static_cast<int>(form.Memo1->document()->documentMargin());
  const int spacing = QFontMetrics(form.Memo1->font()).lineSpacing();
  // Whole division drops the cut line: with a viewport 83 high, margin 4 and spacing 13, 79 / 13
  // gives 6 lines, and the lowest ink must lie from 69 to 81.
  const int wholeLines = (viewport->height() - margin) / spacing;
  ASSERT_LT(wholeLines, 8);  // the note is longer than the memo shows
  EXPECT_GE(lowestInk, margin + (wholeLines - 1) * spacing);  // the last whole line is drawn
  EXPECT_LT(lowestInk, margin + wholeLines * spacing);        // nothing of the next one
}

// Also saves the picture of the window that the README shows.
TEST_F(AboutWindowTest, ShowsThePictureOnItsFace) {
  form.show();
  QCoreApplication::processEvents();
  const QImage shot = form.grab().toImage();
  // Equal sizes mean one image pixel per window unit, which the coordinates below rely on.
  ASSERT_EQ(shot.size(), form.size());
  const QRect picture(form.Image2->mapTo(&form, QPoint(0, 0)), form.Image2->size());
  const QColor face = form.palette().color(QPalette::Window);
  int pictureColours = 0;
  // Steps of 4 over 74 x 83 look at 19 columns and 21 rows, which makes 399 points.
  for (int y = picture.top(); y <= picture.bottom(); y += 4) {
    for (int x = picture.left(); x <= picture.right(); x += 4) {
      pictureColours += QColor(shot.pixel(x, y)) != face;
    }
  }
  EXPECT_GT(pictureColours, 300);  // of the 399 points looked at
  EXPECT_TRUE(shot.save(QStringLiteral(SCREENSHOT_DIR "/about-window.png")));
}

TEST_F(AboutWindowTest, TitleAndVersionUseComicSansOrItsLookAlike) {
  struct Title {
    QLabel* label;
    const char* caption;
    int pixelSize;
  };
  for (const Title& t : {Title{form.Label1, "Zelvora", 17}, Title{form.Label2, "v 1.0", 16}}) {
    SCOPED_TRACE(t.caption);
    EXPECT_EQ(t.label->text(), QLatin1String(t.caption));
    // QFontInfo tells which font was matched, not which was asked for, so a missing face shows up
    // here.
    const QFontInfo shown(t.label->font());
    EXPECT_TRUE(shown.family() == QLatin1String("Comic Sans MS") ||
                shown.family() == QLatin1String("Comic Neue"))
        << shown.family().toStdString();
    EXPECT_TRUE(shown.bold());
    EXPECT_EQ(shown.pixelSize(), t.pixelSize);
  }
}

}  // namespace
