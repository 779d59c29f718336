// "Dizin Seç": the folder browser, its confirmation and its cancel.
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Pathlab.h"
#include "main_window_fixture.h"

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

}  // namespace
