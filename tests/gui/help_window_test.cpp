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

QStringList ShownLines(const QTextEdit& memo) {
  QStringList lines;
  for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
    lines << block.text();
  }
  return lines;
}

class HelpWindowTest : public ::testing::Test {
 protected:
  QWidget mainWindow;
  TForm4 form{&mainWindow};
};

TEST_F(HelpWindowTest, ShowsTheHelpTextLineByLine) {
  const QStringList lines = ShownLines(*form.Memo1);
  ASSERT_EQ(lines.size(), 45);
  for (int i = 0; i < 42; ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    if (kExpectedLines[i] == nullptr) {
      EXPECT_FALSE(lines[i].trimmed().isEmpty());
    } else {
      EXPECT_EQ(lines[i].toStdString(), kExpectedLines[i]);
    }
  }
  EXPECT_EQ(lines[42], QString());
  EXPECT_EQ(lines[43], QStringLiteral("E-posta adresim  : ") + QLatin1String(MakerMailAddress));
  EXPECT_EQ(lines[44], QStringLiteral("Web site adresim : ") + QLatin1String(MakerWebAddress));
}

TEST_F(HelpWindowTest, EveryLineIsCentred) {
  for (QTextBlock block = form.Memo1->document()->begin(); block.isValid(); block = block.next()) {
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
        << "line " << block.blockNumber() + 1;
  }
}

TEST_F(HelpWindowTest, TextCanBeSelectedAndCopiedButNotChanged) {
  form.show();
  const QString before = form.Memo1->toPlainText();
  QTest::keyClicks(form.Memo1, QStringLiteral("yazi"));
  QTest::keyClick(form.Memo1, Qt::Key_Backspace);
  QTest::keyClick(form.Memo1, Qt::Key_Delete);
  EXPECT_EQ(form.Memo1->toPlainText(), before);

  QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(form.Memo1->textCursor().hasSelection());
  QTest::keyClick(form.Memo1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Ne işe yarıyor ?")));
}

TEST_F(HelpWindowTest, HasAFixedFrameWithACloseButtonOnly) {
  EXPECT_EQ(form.size(), QSize(479, 306));
  form.show();
  form.resize(600, 400);
  EXPECT_EQ(form.size(), QSize(479, 306));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form.windowType(), Qt::Dialog);  // a dialog frame shows no icon
  EXPECT_EQ(form.SpeedButton1->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(form.SpeedButton1->autoRaise());
}

struct WayBack {
  const char* name;
  std::function<void(TForm4&)> leave;
};

class HelpWindowWayBackTest : public HelpWindowTest,
                              public ::testing::WithParamInterface<WayBack> {};

TEST_P(HelpWindowWayBackTest, EnablesTheMainWindowAndHides) {
  mainWindow.setEnabled(false);
  form.show();
  GetParam().leave(form);
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_FALSE(form.isVisible());

  // Hidden, not destroyed: it comes back with its text.
  mainWindow.setEnabled(false);
  form.show();
  EXPECT_EQ(ShownLines(*form.Memo1).size(), 45);
  GetParam().leave(form);
  EXPECT_TRUE(mainWindow.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HelpWindowWayBackTest,
    ::testing::Values(WayBack{"Tamam",
                              [](TForm4& form) {
                                QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
                              }},
                      WayBack{"CloseButton", [](TForm4& form) { EXPECT_TRUE(form.close()); }}),
    [](const ::testing::TestParamInfo<WayBack>& info) { return info.param.name; });

TEST_F(HelpWindowTest, CentredWhenFirstShownThenKeepsItsPlace) {
  form.show();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2);

  form.move(30, 40);
  const QPoint moved = form.pos();
  form.SpeedButton1Click();
  form.show();
  EXPECT_EQ(form.pos(), moved);
}

}  // namespace
