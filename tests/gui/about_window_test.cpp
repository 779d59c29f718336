// The About window: refused closes, "OK", its anchors and minimum size, the
// note, the links, the picture and the title fonts.
#include <QFontInfo>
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

class AboutWindowTest : public ::testing::Test {
 protected:
  void ShowOverDisabledMainWindow() {
    mainWindow.setEnabled(false);
    form.show();
  }

  // Resizes the shown window and waits for the platform to report the size.
  void ResizeTo(QSize size, QSize expected) {
    form.resize(size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.size() == expected; }, 2000))
        << "size " << form.width() << " x " << form.height();
  }

  QWidget mainWindow;
  TForm3 form{&mainWindow};
};

struct CloseRequest {
  const char* name;
  std::function<void(TForm3&)> request;
};

void PrintTo(const CloseRequest& c, std::ostream* os) { *os << c.name; }

class AboutWindowCloseTest : public AboutWindowTest,
                             public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(AboutWindowCloseTest, IsRefusedSoThatOnlyOkLeadsBack) {
  ShowOverDisabledMainWindow();
  GetParam().request(form);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(mainWindow.isEnabled());

  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, AboutWindowCloseTest,
    ::testing::Values(CloseRequest{"WidgetClose", [](TForm3& form) { EXPECT_FALSE(form.close()); }},
                      CloseRequest{
                          "WindowSystemClose",
                          [](TForm3& form) { EXPECT_FALSE(form.windowHandle()->close()); }}),
    [](const ::testing::TestParamInfo<CloseRequest>& info) { return info.param.name; });

TEST_F(AboutWindowTest, HasASizeableFrameWithoutCaptionButtons) {
  EXPECT_EQ(form.size(), QSize(386, 233));
  EXPECT_EQ(form.minimumSize(), QSize(375, 233));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags & Qt::MSWindowsFixedSizeDialogHint);
}

// Where a control stands once the window has grown by (dx, dy).
struct Placement {
  const char* name;
  std::function<QWidget*(TForm3&)> control;
  QRect designed;
  bool sizedToText;  // only its place is checked: its size is its caption's
  Qt::Edges anchors;
};

QRect Expected(const Placement& p, int dx, int dy) {
  QRect r = p.designed;
  const bool left = p.anchors & Qt::LeftEdge, right = p.anchors & Qt::RightEdge;
  const bool top = p.anchors & Qt::TopEdge, bottom = p.anchors & Qt::BottomEdge;
  if (left && right) r.setWidth(r.width() + dx);
  if (!left && right) r.translate(dx, 0);
  if (top && bottom) r.setHeight(r.height() + dy);
  if (!top && bottom) r.translate(0, dy);
  return r;
}

const Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
const Qt::Edges kLeftBottom = Qt::LeftEdge | Qt::BottomEdge;
const Qt::Edges kRightBottom = Qt::RightEdge | Qt::BottomEdge;
const Qt::Edges kAllFour = kLeftTop | kRightBottom;

const std::vector<Placement>& Placements() {
  static const std::vector<Placement> placements = {
      {"GroupBox1", [](TForm3& f) { return f.GroupBox1; }, {8, 4, 368, 177}, false, kAllFour},
      {"Image2", [](TForm3& f) { return f.Image2; }, {16, 27, 74, 83}, false, kLeftTop},
      {"Label1", [](TForm3& f) { return f.Label1; }, {109, 17, 0, 0}, true, kLeftTop},
      {"Label2", [](TForm3& f) { return f.Label2; }, {302, 45, 0, 0}, true, kLeftTop},
      {"Label6", [](TForm3& f) { return f.Label6; }, {104, 75, 0, 0}, true, kLeftTop},
      {"Memo1", [](TForm3& f) { return f.Memo1; }, {102, 93, 256, 73}, false, kAllFour},
      {"Label3", [](TForm3& f) { return f.Label3; }, {10, 193, 0, 0}, true, kLeftBottom},
      {"RUrllabel1", [](TForm3& f) { return f.RUrllabel1; }, {37, 191, 0, 0}, true, kLeftBottom},
      {"Label4", [](TForm3& f) { return f.Label4; }, {10, 208, 0, 0}, true, kLeftBottom},
      {"RUrllabel2", [](TForm3& f) { return f.RUrllabel2; }, {47, 207, 0, 0}, true, kLeftBottom},
      {"SpeedButton1",
       [](TForm3& f) { return f.SpeedButton1; },
       {295, 196, 74, 26},
       false,
       kRightBottom},
      {"Image1", [](TForm3& f) { return f.Image1; }, {370, 216, 16, 17}, false, kRightBottom},
  };
  return placements;
}

void ExpectPlaced(TForm3& form, int dx, int dy, const std::vector<QSize>& textSizes) {
  for (size_t i = 0; i < Placements().size(); ++i) {
    const Placement& p = Placements()[i];
    SCOPED_TRACE(p.name);
    const QRect actual = p.control(form)->geometry();
    const QRect expected = Expected(p, dx, dy);
    if (p.sizedToText) {
      EXPECT_EQ(actual.topLeft(), expected.topLeft());
      EXPECT_EQ(actual.size(), textSizes[i]);
    } else {
      EXPECT_EQ(actual, expected);
    }
  }
}

struct ResizeCase {
  const char* name;
  QSize requested;
  QSize reached;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class AboutWindowResizeTest : public AboutWindowTest,
                              public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(AboutWindowResizeTest, ControlsFollowTheirAnchors) {
  std::vector<QSize> textSizes;
  for (const Placement& p : Placements()) textSizes.push_back(p.control(form)->size());
  form.show();
  ExpectPlaced(form, 0, 0, textSizes);

  const ResizeCase& c = GetParam();
  ResizeTo(c.requested, c.reached);
  ExpectPlaced(form, c.reached.width() - 386, c.reached.height() - 233, textSizes);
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
  for (QWidget* child : form.findChildren<QWidget*>()) {
    if (child->focusPolicy() != Qt::NoFocus) focusable << child->metaObject()->className();
  }
  EXPECT_EQ(focusable, QStringList{QStringLiteral("QPlainTextEdit")});
}

TEST_F(AboutWindowTest, AddressLabelsOpenTheMakersSiteAndMail) {
  std::vector<QString> opened;
  for (TRUrllabel* label : {form.RUrllabel1, form.RUrllabel2}) {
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

TEST_F(AboutWindowTest, ShowsThePictureStretched) {
  EXPECT_EQ(form.Image2->pixmap().size(), QSize(32, 33));
  EXPECT_TRUE(form.Image2->hasScaledContents());
  EXPECT_EQ(form.Image2->size(), QSize(74, 83));
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(16, 17));
}

// Also saves the picture of the window that the README shows.
TEST_F(AboutWindowTest, ShowsThePictureOnItsFace) {
  form.show();
  QCoreApplication::processEvents();
  const QImage shot = form.grab().toImage();
  ASSERT_EQ(shot.size(), form.size());
  const QRect picture(form.Image2->mapTo(&form, QPoint(0, 0)), form.Image2->size());
  const QColor face = form.palette().color(QPalette::Window);
  int pictureColours = 0;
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
    const QFontInfo shown(t.label->font());
    EXPECT_TRUE(shown.family() == QLatin1String("Comic Sans MS") ||
                shown.family() == QLatin1String("Comic Neue"))
        << shown.family().toStdString();
    EXPECT_TRUE(shown.bold());
    EXPECT_EQ(shown.pixelSize(), t.pixelSize);
  }
}

}  // namespace
