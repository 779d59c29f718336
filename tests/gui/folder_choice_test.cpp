// "Dizin Seç": the folder browser, its confirmation and its cancel.
#include <unistd.h>

#include <QDirIterator>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Pathlab.h"
#include "folder_browser.h"
#include "main_window_fixture.h"
#include "scratch_folder.h"

namespace {

using FolderChoiceTest = MainWindowTest;

// Tests the choice of a folder in two ways: with a prepared answer and with the program's real
// dialog. FolderChoiceTest sets what the browser will return, then checks ChosenFolder, the path
// label and Button4. FolderBrowserTest clicks the same button, but the dialog then holds the
// program in its modal loop, so Choose answers it from a timer and first records its state in
// seen. ChosenFolder is shared state that survives a browse, so FolderBrowserTest clears it before
// each of its tests.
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
  // An empty string is the browser's answer for a cancel.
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
  // The return type is spelled out because a body that only throws would be deduced as void.
  form.BrowseForFolder = []() -> QString { throw std::runtime_error("no folder browser"); };
  form.SpeedButton1->click();
  EXPECT_TRUE(form.isEnabled());
  // Has to stop the test when no message came, since messages[0] is read next.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
  EXPECT_EQ(messages[0].text, "no folder browser");
  EXPECT_TRUE(ChosenFolder.empty());
}

// The program's own folder browser, answered from inside its modal loop,
// under a home folder of its own in which nothing may be written.
class FolderBrowserTest : public ::testing::Test {
 protected:
  FolderBrowserTest() {
    ChosenFolder.clear();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
      const char* old = std::getenv(name);
      // Keeps whether the variable was set apart from its value, so the destructor can tell an
      // unset variable from an empty one. The text is copied because setenv may invalidate the
      // pointer from getenv.
      saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    }
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    // Without these two the defaults under HOME apply, .cache and .local/share, so a write there
    // would also be found by WrittenUnderHome.
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_DATA_HOME");
    window.show();
  }
  ~FolderBrowserTest() override {
    for (const Saved& s : saved_) {
      s.wasSet ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
    }
  }

  // Presses "Dizin Seç"; once the browser is up, `answer` is called with it.
  void Choose(const std::function<void(FolderBrowser&)>& answer) {
    // click() returns only after the dialog closes, so the timer must be running before it and
    // fire inside the dialog's loop. The answer has to close the browser, or Choose does not
    // return.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Null while no modal window is up, or when it is of another kind; the timer then tries
      // again after 10 ms.
      auto* browser = dynamic_cast<FolderBrowser*>(QApplication::activeModalWidget());
      if (browser == nullptr || !browser->isVisible()) return;
      // Stopped before the answer, so that a further timeout cannot answer the same browser twice.
      poll.stop();
      const QFileSystemModel& folders = *static_cast<QFileSystemModel*>(browser->Tree->model());
      // Filled in the order in which Seen declares its members, and before the answer changes the
      // dialog.
      seen = {browser->Text->text(),
              browser->OkButton->text(),
              browser->CancelButton->text(),
              browser->OkButton->isEnabled(),
              browser->Tree->selectionModel()->hasSelection(),
              browser->Tree->rootIndex().isValid(),
              folders.filePath(folders.index(0, 0, QModelIndex())),
              folders.isReadOnly(),
              browser->isEnabled(),
              window.isEnabled(),
              browser->windowHandle()->transientParent() == window.windowHandle(),
              browser->Tree->isExpanded(folders.index(QStringLiteral("/"))),
              browser->Tree->selectionModel()->hasSelection()
                  ? folders.filePath(browser->Tree->selectionModel()->selectedRows().front())
                  : QString()};
      answer(*browser);
    });
    poll.start();
    window.SpeedButton1->click();
  }

  static void Select(FolderBrowser& browser, const std::string& folder) {
    const auto& folders = *static_cast<QFileSystemModel*>(browser.Tree->model());
    // selectedRows() reports a row only if its columns are all selected, hence Rows.
    // ClearAndSelect drops a folder that was selected when the browser opened.
    browser.Tree->selectionModel()->select(
        folders.index(QString::fromStdString(folder)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  // Every file and folder that was made under the home folder.
  QStringList WrittenUnderHome() const {
    QStringList written;
    // Hidden brings in dot folders such as .config, which would otherwise be missed.
    QDirIterator it(QString::fromStdString(home.path()),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) written << it.next();
    return written;
  }

  // The flags start opposite to what the first FolderBrowserTest expects, so that test fails if
  // the dialog was never seen.
  struct Seen {
    QString text, ok, cancel;
    bool okEnabled = true, selection = true, rootedBelowTheTop = true;
    QString topFolder;
    bool readOnly = false, browserEnabled = false, windowEnabled = true, owned = false;
    bool topOpen = false;
    QString selected;
  };
  struct Saved {
    const char* name;
    bool wasSet;
    std::string value;
  };

  ScratchFolder home;
  ScratchFolder folder;
  TForm1 window;
  Seen seen;
  std::vector<Saved> saved_;
};

TEST_F(FolderBrowserTest, StartsAtTheTopWithNothingChosenWhileTheWindowWaits) {
  Choose([](FolderBrowser& browser) { browser.CancelButton->click(); });
  EXPECT_EQ(seen.text, QString::fromUtf8("Dizin Seçin"));
  EXPECT_EQ(seen.ok, QStringLiteral("Tamam"));
  EXPECT_EQ(seen.cancel, QString::fromUtf8("İptal"));
  EXPECT_FALSE(seen.okEnabled);
  EXPECT_FALSE(seen.selection);
  EXPECT_FALSE(seen.rootedBelowTheTop);
  EXPECT_EQ(seen.topFolder, QStringLiteral("/"));
  EXPECT_TRUE(seen.readOnly);  // no folder is made there
  EXPECT_TRUE(seen.browserEnabled);
  EXPECT_FALSE(seen.windowEnabled);
  EXPECT_TRUE(seen.owned);
  EXPECT_TRUE(seen.topOpen);
  EXPECT_TRUE(window.isEnabled());
}

// The next browse opens at the folder chosen last, ready for "Tamam"; when
// that folder is gone, it opens as the first one did.
TEST_F(FolderBrowserTest, TheNextBrowseOpensAtTheFolderChosenLast) {
  // Two levels deep, so that the parent folder alt can be checked for having been opened.
  const std::string chosen = folder / "alt/iç";
  MakeFolders(chosen);
  Choose([&](FolderBrowser& browser) {
    Select(browser, chosen);
    browser.OkButton->click();
  });
  ASSERT_EQ(ChosenFolder, chosen);

  bool parentsOpen = false;
  // Cancel closes the browser when OK is disabled, so a missing preselection ends in failed checks
  // instead of a dialog that stays open.
  Choose([&](FolderBrowser& browser) {
    const auto& folders = *static_cast<QFileSystemModel*>(browser.Tree->model());
    parentsOpen = browser.Tree->isExpanded(folders.index(QString::fromStdString(folder / "alt")));
    (browser.OkButton->isEnabled() ? browser.OkButton : browser.CancelButton)->click();
  });
  EXPECT_EQ(seen.selected, QString::fromStdString(chosen));
  EXPECT_TRUE(seen.okEnabled);
  EXPECT_TRUE(parentsOpen);
  EXPECT_EQ(ChosenFolder, chosen);

  ::rmdir(chosen.c_str());
  // The folder has just been removed, though ChosenFolder still names it.
  Choose([](FolderBrowser& browser) { browser.CancelButton->click(); });
  EXPECT_EQ(seen.selected, QString());
  EXPECT_FALSE(seen.okEnabled);
}

TEST_F(FolderBrowserTest, AChosenFolderIsTakenAndNothingIsWritten) {
  Choose([this](FolderBrowser& browser) {
    Select(browser, folder.path());
    EXPECT_TRUE(browser.OkButton->isEnabled());
    browser.OkButton->click();
  });
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(ChosenFolder, folder.path());
  EXPECT_TRUE(window.Button4->isEnabled());

  Choose([](FolderBrowser& browser) { browser.CancelButton->click(); });
  EXPECT_EQ(ChosenFolder, folder.path());
  // Looked at after one confirmed and one cancelled browse, so neither may leave a trace.
  EXPECT_EQ(WrittenUnderHome(), QStringList());
}

TEST_F(FolderBrowserTest, TheTopOfTheTreeKeepsItsSeparator) {
  Choose([](FolderBrowser& browser) {
    Select(browser, "/");
    browser.OkButton->click();
  });
  EXPECT_EQ(ChosenFolder, "/");
}

}  // namespace
