// Qt's own texts are Turkish, whatever the locale, and the message boxes
// carry the application's title.
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "Unit1.h"

namespace {

// Collects the entries' texts in menu order. An entry's text may carry its shortcut after a tab,
// so "&Geri al\tCtrl+Z" becomes "&Geri al"; the "&" of the mnemonic stays and is compared too.
QStringList TextsOf(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);  // no shortcut
  }
  return texts;
}

TEST(TurkishTextsTest, TheCommentBoxMenuIsTurkish) {
  TForm1 form;
  const std::unique_ptr<QMenu> menu(form.Memo1->createStandardContextMenu());
  EXPECT_EQ(TextsOf(*menu),
            QStringList({QString::fromUtf8("&Geri al"), QString::fromUtf8("&Yinele"),
                         QString::fromUtf8("Ke&s"), QString::fromUtf8("&Kopyala"),
                         QString::fromUtf8("Ya&pıştır"), QString::fromUtf8("Sil"),
                         QString::fromUtf8("Tümünü Seç")}));
}

TEST(TurkishTextsTest, AMessageBoxIsTitledZelvoraWithATurkishButton) {
  TForm1 form;
  form.show();
  QString title, button;
  // Must be queued before ShowMessage, which holds this function until the box is closed: the
  // timer fires inside the box's own event loop, finds it as the active modal widget and accepts
  // it.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // The texts are copied out while the box is open and compared after ShowMessage has returned.
    title = box->windowTitle();
    button = box->buttons().front()->text();
    box->accept();
  });
  form.ShowMessage(QMessageBox::Critical, QStringLiteral("ileti"));
  EXPECT_EQ(title, QStringLiteral("Zelvora"));
  EXPECT_EQ(button, QStringLiteral("Tamam"));
}

}  // namespace
