// The Help window: its text line by line, its frame, and both ways back to
// the main window.
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "Unit4.h"
#include "maker_addresses.h"
#include "report_texts.h"
#include "run_fixture.h"

namespace {

// The help text as it must read; lines 40 to 42 are the maker's own words and
// are only required to be there.
const char* const kExpectedLines[] = {
    "",
    "",
    "Zelvora ",
    "",
    "",
    "Ne işe yarıyor ? ",
    "",
    "Bu progran Zip sıkıştırma yöntemininin kullanıldığı WinZip sıkışmış ",
    "dosyalarına yorum (Comment) eklemektedir. Programın en önemli ",
    "özelliği, belirtilen dizinin ve tüm alt dizinlerinde bulunan Zip dosyalarının ",
    "tümüne yorum eklemektir. Bu şekilde binlerde Zip dosyasına aynı anda ",
    "yorum ekleyebilirsiniz. ",
    "",
    "",
    "",
    "Nasıl kullanılır ?",
    "",
    "Programın kulllanılması oldukça basittir. İlkönce yorum ekleyeceğiniz Zip ",
    "dosyalarının bulunduğu dizini belirleyin. Dizini belirlemek için sol üst ",
    "kısımda buluna \"Dizin Seç\" düğmesine tıklayın. Daha sonra ",
    "\"Yorumunuz\" yazan alana, eklenmesini istediğiniz yorum yazısını yazın. ",
    "Artık program görevini yerine getirmeye hazır. Başla düğmesine tıklayarak ",
    "işlemi başlatın. İşlem tamamlandıktan sonra raporları \"Rapor\" ",
    "segmesinde görebilirsiniz. ",
    "",
    "",
    "",
    "Önemli ?",
    "",
    "Dikkat ! Program belirttiğiniz dizinin TÜM ALT DİZİNLERİNDE bulunan zip ",
    "dosyalarına yorum ekler. ",
    "",
    "Dikkat ! Program 1.0 sürümünde, önceden yorum eklenmiş zip dosyalarına ",
    "yorum ekleyememektedir veya değiştirememektedir.",
    "",
    "",
    "",
    "Programcı Hakkında;",
    "",
    nullptr,  // 40 to 42: the maker's greeting
    nullptr,
    nullptr,
    "",
};

// A block is a paragraph of the document, not a row on screen, so word wrap does not change the
// count and blank lines come out as empty strings.
QStringList ShownLines(const QTextEdit& memo) {
  QStringList lines;
  for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
    lines << block.text();
  }
  return lines;
}

// The order of the members matters: mainWindow is built before form receives its address and is
// destroyed after form.
class HelpWindowTest : public ::testing::Test {
 protected:
  QWidget mainWindow;
  TForm4 form{&mainWindow};
};

TEST_F(HelpWindowTest, ShowsTheHelpTextLineByLine) {
  const QStringList lines = ShownLines(*form.Memo1);
  // Stops the test on a mismatch, since the code below indexes up to 44: 42 lines from the loop,
  // one blank line and two address lines.
  ASSERT_EQ(lines.size(), 45);
  for (int i = 0; i < 42; ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    if (kExpectedLines[i] == nullptr) {
      EXPECT_FALSE(lines[i].trimmed().isEmpty());
    } else {
      // Both sides are UTF-8 here, and blanks at the end of a line count as part of the text.
      EXPECT_EQ(lines[i].toStdString(), kExpectedLines[i]);
    }
  }
  EXPECT_EQ(lines[42], QString());
  // The addresses come from the shared constants, so changing them there needs no change here.
  EXPECT_EQ(lines[43], QStringLiteral("E-posta adresim  : ") + QLatin1String(MakerMailAddress));
  EXPECT_EQ(lines[44], QStringLiteral("Web site adresim : ") + QLatin1String(MakerWebAddress));
}

// Alignment belongs to the single block, so one centred paragraph says nothing about the next. The
// mask drops vertical flags that may be stored in the same value.
TEST_F(HelpWindowTest, EveryLineIsCentred) {
  for (QTextBlock block = form.Memo1->document()->begin(); block.isValid(); block = block.next()) {
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
        << "line " << block.blockNumber() + 1;
  }
}

// Typing, Backspace and Delete are three separate ways to alter the text. Wherever the cursor
// stands in a text that is not empty, at least one of the two deleting keys would have something
// to remove.
TEST_F(HelpWindowTest, TextCanBeSelectedAndCopiedButNotChanged) {
  form.show();
  const QString before = form.Memo1->toPlainText();
  QTest::keyClicks(form.Memo1, QStringLiteral("yazi"));
  QTest::keyClick(form.Memo1, Qt::Key_Backspace);
  QTest::keyClick(form.Memo1, Qt::Key_Delete);
  EXPECT_EQ(form.Memo1->toPlainText(), before);

  // Selecting and copying go through the keyboard, so this fails if the memo is made unresponsive
  // to keys instead of merely read-only.
  QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(form.Memo1->textCursor().hasSelection());
  QTest::keyClick(form.Memo1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Ne işe yarıyor ?")));
}

TEST_F(HelpWindowTest, HasAFixedFrameWithACloseButtonOnly) {
  EXPECT_EQ(form.size(), QSize(479, 306));
  form.show();
  // The size is set again once the window is showing, so the second check proves that it is held
  // and not just the starting value.
  form.resize(600, 400);
  EXPECT_EQ(form.size(), QSize(479, 306));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // Compared as a whole value: the bits of Qt::Dialog include the one for a plain window, so a
  // test with & would also succeed for other window types.
  EXPECT_EQ(form.windowType(), Qt::Dialog);  // a dialog frame shows no icon
  EXPECT_TRUE(form.SpeedButton1->autoRaise());
}

// The search goes through all levels, so scroll bars and other inner widgets count too. Collecting
// class names makes a failure tell which kind of widget has started to take the focus.
TEST_F(HelpWindowTest, OnlyTheTextTakesTheKeyboardFocus) {
  QStringList focusable;
  for (QWidget* child : form.findChildren<QWidget*>()) {
    if (child->focusPolicy() != Qt::NoFocus) focusable << child->metaObject()->className();
  }
  EXPECT_EQ(focusable, QStringList{QStringLiteral("QTextEdit")});
}

// Each way of leaving is a function on the window, so one test body can check that they have the
// same effect.
struct WayBack {
  const char* name;
  std::function<void(TForm4&)> leave;
};

void PrintTo(const WayBack& w, std::ostream* os) { *os << w.name; }

// HelpWindowTest already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HelpWindowWayBackTest : public HelpWindowTest,
                              public ::testing::WithParamInterface<WayBack> {};

TEST_P(HelpWindowWayBackTest, EnablesTheMainWindowAndHides) {
  // Disabled by hand, as it would be while the help shows. Otherwise the check for an enabled main
  // window would pass without the window having done anything.
  mainWindow.setEnabled(false);
  form.show();
  GetParam().leave(form);
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_FALSE(form.isVisible());

  // Hidden, not destroyed: it comes back with its text.
  mainWindow.setEnabled(false);
  form.show();
  EXPECT_EQ(ShownLines(*form.Memo1).size(), 45);
  // The second round shows that leaving works again after a reopening, not just the first time.
  GetParam().leave(form);
  EXPECT_TRUE(mainWindow.isEnabled());
}

// The first way sends a real click to the button; the second asks the window to close, and close()
// returns true when the request was accepted.
INSTANTIATE_TEST_SUITE_P(
    Ways, HelpWindowWayBackTest,
    ::testing::Values(WayBack{"Tamam",
                              [](TForm4& form) {
                                QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
                              }},
                      WayBack{"CloseButton", [](TForm4& form) { EXPECT_TRUE(form.close()); }}),
    [](const ::testing::TestParamInfo<WayBack>& info) { return info.param.name; });

// Also saves the picture of the window that the README shows.
TEST_F(HelpWindowTest, ShowsTheTextWhiteOnTeal) {
  form.show();
  // Lets pending layout and paint events run before the picture is taken.
  QCoreApplication::processEvents();
  const QImage shot = form.grab().toImage();
  // A picture as large as the window means one image pixel per widget unit, which the loops rely
  // on when they use the memo's geometry as pixel coordinates.
  ASSERT_EQ(shot.size(), QSize(479, 306));
  const QRect memo = form.Memo1->geometry();
  int teal = 0, white = 0;
  // The margins keep the count away from the memo's edges. A row gives 396 samples, from left + 4
  // to left + 399.
  for (int y = memo.top() + 4; y < memo.bottom() - 4; ++y) {
    for (int x = memo.left() + 4; x < memo.left() + 400; ++x) {
      const QColor c(shot.pixel(x, y));
      // Colours must match exactly, so the blended pixels at the edges of letters count for
      // neither sum.
      teal += c == QColor(0, 128, 128);
      white += c == QColor(Qt::white);
    }
  }
  // Loose lower limits leave room for other fonts: 50000 teal pixels are about 126 full rows of
  // 396.
  EXPECT_GT(teal, 50000);
  EXPECT_GT(white, 1000);
  EXPECT_TRUE(shot.save(QStringLiteral(SCREENSHOT_DIR "/help-window.png")));
}

TEST_F(HelpWindowTest, CentredWhenFirstShownThenKeepsItsPlace) {
  form.show();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The centre of a rectangle with an even side is rounded, so each axis may be one pixel off, and
  // the two together give 2.
  EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2);

  form.move(30, 40);
  // Reads the position back instead of assuming 30, 40, so the last check compares what the window
  // really had before it was hidden.
  const QPoint moved = form.pos();
  form.SpeedButton1Click();
  form.show();
  EXPECT_EQ(form.pos(), moved);
}

// "Yardım" pressed during a run: the main window, and with it "Dur", takes
// no input until "Tamam"; the run goes on meanwhile.
TEST_F(RunTest, HelpOpenedDuringARunKeepsDurUnreachableUntilItCloses) {
  // Form4 is program-wide while help lives in this body, so the pointer is set for the run and
  // cleared before help goes away.
  TForm4 help(&form);
  Form4 = &help;
  // The archive has to keep the run busy for at least six callbacks: one to open the help, three
  // refused presses, one for "Tamam" and one for "Dur".
  WriteFileBytes(tree / "buyuk.zip", StoredZipOfSize(3 * 1024 * 1024));
  const QString stopLine = QString::fromStdString(report_text::kStopped);
  enum class Step { OpenHelp, PressDurWhileHelpShows, PressTamam, PressDur, Done };
  Step step = Step::OpenHelp;
  int refusedPresses = 0;
  // At most one step is taken per callback, so the run goes on between the steps. The lambda
  // refers to locals of this test and must not be called after it ends.
  duringRun = [&] {
    // Button4 reads "Dur" while a run can be stopped; callbacks at other times do not advance the
    // steps.
    if (form.Button4->text() != "Dur") return;
    switch (step) {
      case Step::OpenHelp:
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_TRUE(help.isVisible());
        step = Step::PressDurWhileHelpShows;
        break;
      case Step::PressDurWhileHelpShows:
        EXPECT_FALSE(form.isEnabled());
        QTest::mouseClick(form.Button4, Qt::LeftButton);
        EXPECT_FALSE(StopRequested);
        EXPECT_FALSE(form.Memo2->toPlainText().contains(stopLine));
        // Three presses in separate callbacks show that the window stays locked while the run
        // moves on, not just right after the help opens.
        if (++refusedPresses == 3) step = Step::PressTamam;
        break;
      case Step::PressTamam:
        QTest::mouseClick(help.SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(form.isEnabled());
        EXPECT_FALSE(help.isVisible());
        step = Step::PressDur;
        break;
      case Step::PressDur:
        QTest::mouseClick(form.Button4, Qt::LeftButton);
        EXPECT_TRUE(StopRequested);
        step = Step::Done;
        break;
      // Callbacks may still come while the run winds down after the stop; they must not press
      // anything again.
      case Step::Done:
        break;
    }
  };
  ChooseFolder(QString::fromStdString(tree.path()));
  RunWithSamples();
  // Comes before the assertion below, which may leave the test early and would otherwise keep a
  // pointer to a destroyed window.
  Form4 = nullptr;

  ASSERT_EQ(step, Step::Done) << "the run ended before every step was taken";
  // Four presses were made in all, but only the last reached the button, so the stop line appears
  // once.
  EXPECT_EQ(Report().count(stopLine), 1);
  // The stop does not abandon the archive in hand: the report still ends with one of one
  // commented.
  EXPECT_EQ(Report().back(), QString::fromStdString(report_text::CommentedCount(1, 1)));
  EXPECT_TRUE(form.isEnabled());
}

}  // namespace
