// "Dizin Seç": the folder browser, its confirmation and its cancel.
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "Pathlab.h"
#include "main_window_fixture.h"
#include "scratch_folder.h"

namespace {

using FolderChoiceTest = MainWindowTest;

TEST_F(FolderChoiceTest, AConfirmedFolderBecomesTheChosenFolder) {
  nextFolder = QString::fromUtf8("/home/kullanici/Arşiv");
  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(browses, 1);
  EXPECT_FALSE(windowEnabledWhileBrowsing);
  EXPECT_TRUE(form.isEnabled());
  EXPECT_EQ(ChosenFolder, "/home/kullanici/Arşiv");
  EXPECT_EQ(form.PathLabel1->Caption(), QString::fromUtf8("/home/kullanici/Arşiv"));
  EXPECT_TRUE(form.Button4->isEnabled());
}

TEST_F(FolderChoiceTest, CancellingTheFirstChoiceLeavesEverythingEmpty) {
  ChooseFolder(QString());
  EXPECT_EQ(browses, 1);
  EXPECT_TRUE(form.isEnabled());
  EXPECT_TRUE(ChosenFolder.empty());
  EXPECT_TRUE(form.PathLabel1->Caption().isEmpty());
  EXPECT_FALSE(form.Button4->isEnabled());
}

TEST_F(FolderChoiceTest, CancellingALaterChoiceKeepsTheEarlierFolder) {
  ChooseFolder("/srv/arsiv");
  ChooseFolder(QString());
  EXPECT_EQ(ChosenFolder, "/srv/arsiv");
  EXPECT_EQ(form.PathLabel1->Caption(), "/srv/arsiv");
  EXPECT_TRUE(form.Button4->isEnabled());
}

TEST_F(FolderChoiceTest, TheRootKeepsItsSeparatorOtherFoldersHaveNone) {
  ChooseFolder("/");
  EXPECT_EQ(ChosenFolder, "/");
  ChooseFolder("/srv");
  EXPECT_EQ(ChosenFolder, "/srv");
}

TEST_F(FolderChoiceTest, AFailingBrowserIsReportedAndChangesNothing) {
  form.BrowseForFolder = []() -> QString { throw std::runtime_error("no folder browser"); };
  form.SpeedButton1->click();
  EXPECT_TRUE(form.isEnabled());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
  EXPECT_EQ(messages[0].text, "no folder browser");
  EXPECT_TRUE(ChosenFolder.empty());
}

// The program's own folder dialog, answered from inside its modal loop.
class SystemFolderDialogTest : public ::testing::Test {
 protected:
  SystemFolderDialogTest() {
    ChosenFolder.clear();
    window.show();
  }

  // Presses "Dizin Seç"; once the dialog is up, `answer` is called with it.
  void Choose(const std::function<void(QFileDialog&)>& answer) {
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      poll.stop();
      seen = {dialog->windowTitle(), dialog->fileMode(),
              dialog->testOption(QFileDialog::ShowDirsOnly), dialog->isEnabled(),
              window.isEnabled()};
      answer(*dialog);
    });
    poll.start();
    window.SpeedButton1->click();
  }

  struct Seen {
    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool foldersOnly = false, dialogEnabled = false, windowEnabled = true;
  };

  TForm1 window;
  Seen seen;
  ScratchFolder folder;
};

TEST_F(SystemFolderDialogTest, AsksForAFolderOnlyWhileTheWindowWaits) {
  Choose([this](QFileDialog& dialog) {
    dialog.setDirectory(QString::fromStdString(folder.path()));
    static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept, by its base
  });
  EXPECT_EQ(seen.title, QString::fromUtf8("Dizin Seçin"));
  EXPECT_EQ(seen.mode, QFileDialog::Directory);
  EXPECT_TRUE(seen.foldersOnly);
  EXPECT_TRUE(seen.dialogEnabled);
  EXPECT_FALSE(seen.windowEnabled);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(ChosenFolder, folder.path());
  EXPECT_TRUE(window.Button4->isEnabled());
}

TEST_F(SystemFolderDialogTest, ItsCancelChangesNothing) {
  Choose([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_TRUE(seen.dialogEnabled);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_TRUE(ChosenFolder.empty());
  EXPECT_FALSE(window.Button4->isEnabled());
}

}  // namespace
