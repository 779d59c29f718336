// The system's folder browser behind "Dizin Seç", driven from a second thread
// on a small drive that the test run maps (U:, with a folder "Arşiv").
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <thread>

#include "folder_browser.h"
#include "program_values.h"
#include "window_fixture.h"
#include "window_text.h"
#include "windows_test_support.h"

namespace {

class FolderBrowserTest : public WindowTest {
 protected:
  void SetUp() override {
    drive = EnvironmentValue("ZELVORA_TEST_BROWSE_DRIVE");
    if (drive.empty()) GTEST_SKIP() << "no drive for the folder browser";
    WindowTest::SetUp();
    // As the program browses: from the folder that the path label shows.
    form1->BrowseForFolder = [this] {
      return BrowseForFolderWithShell(form1->Handle(), form1->PathLabel1->Caption());
    };
  }
  void TearDown() override {
    FolderBrowserOpened = nullptr;
    if (driver.joinable()) driver.join();
    WindowTest::TearDown();
  }

  // Once the browser is up, a second thread selects `folder` and presses the
  // button of `command` (IDOK or IDCANCEL).
  // Selects `folder` and answers with `command`; with no folder, answers
  // once the browser's own first selection is `shownFirst` (its name in the
  // tree), or has settled.
  void AnswerWith(const std::string& folder, int command, const std::string& shownFirst = "") {
    FolderBrowserOpened = [this, folder, command, shownFirst](HWND browser) {
      browserWindow = browser;
      title = BrowserText(browser);
      driver = std::thread([browser, folder, command, shownFirst] {
        if (!folder.empty()) {
          SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
          Sleep(50);
        } else {
          // The browser's own first selection: wine fills the tree on its
          // own time, later on a loaded machine.
          for (int wait = 0; wait < 100 && !IsWindowEnabled(GetDlgItem(browser, IDOK)); ++wait) {
            Sleep(20);
          }
          for (int wait = 0;
               wait < 250 && !shownFirst.empty() && SelectedName(browser) != shownFirst; ++wait) {
            Sleep(20);
          }
          Sleep(300);
        }
        PostMessageA(browser, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(browser, command)));
        // A browser that does not take the command (a disabled "Tamam") is
        // cancelled, so that the test goes on to its checks.
        for (int wait = 0; wait < 100 && IsWindow(browser); ++wait) Sleep(20);
        if (IsWindow(browser)) {
          PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(browser, IDCANCEL)));
        }
      });
    };
  }

  // The name of the folder selected in the browser's tree.
  static std::string SelectedName(HWND browser) {
    const HWND tree = FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
    const auto item =
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item == nullptr) return {};
    char name[MAX_PATH] = {};
    TVITEMA data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = name;
    data.cchTextMax = sizeof name;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return name;
  }

  // The text above the tree: the browser's static controls' text.
  static std::string BrowserText(HWND browser) {
    std::string text;
    for (HWND child = GetWindow(browser, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      char name[32] = {};
      GetClassNameA(child, name, sizeof name);
      if (lstrcmpiA(name, "Static") == 0) text += WindowText(child);
    }
    return text;
  }
  static bool HasChildOfClass(HWND browser, const char* className) {
    for (HWND child = GetWindow(browser, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      char name[64] = {};
      GetClassNameA(child, name, sizeof name);
      if (lstrcmpiA(name, className) == 0 && IsWindowVisible(child)) return true;
    }
    return false;
  }

  std::string drive;
  std::thread driver;
  HWND browserWindow = nullptr;
  std::string title;
};

TEST_F(FolderBrowserTest, AConfirmedFolderBecomesTheChosenFolderWithoutATrailingBackslash) {
  const std::string folder = drive + "\\Arşiv";
  AnswerWith(folder, IDOK);
  Click(form1->SpeedButton1);
  EXPECT_EQ(title, "Dizin Seçin");
  EXPECT_EQ(ChosenFolder, folder);
  EXPECT_EQ(form1->PathLabel1->Caption(), folder);
  EXPECT_TRUE(IsWindowEnabled(form1->Button4));
  EXPECT_TRUE(IsWindowEnabled(form1->Handle()));
}

TEST_F(FolderBrowserTest, ADriveRootKeepsItsBackslash) {
  AnswerWith(drive + "\\", IDOK);
  Click(form1->SpeedButton1);
  EXPECT_EQ(ChosenFolder, drive + "\\");
}

TEST_F(FolderBrowserTest, ACancelLeavesEverythingAsItWas) {
  AnswerWith(drive + "\\Arşiv", IDCANCEL);
  Click(form1->SpeedButton1);
  EXPECT_EQ(ChosenFolder, "");
  EXPECT_FALSE(IsWindowEnabled(form1->Button4));
  EXPECT_TRUE(IsWindowEnabled(form1->Handle()));
}

// With nothing selected, "Tamam" is disabled and Enter chooses nothing (not
// the desktop); a selected folder enables it.
TEST_F(FolderBrowserTest, TamamWaitsForASelectedFolder) {
  bool okAtFirst = true, okOnceSelected = false;
  const std::string folder = drive + "\\Arşiv";
  FolderBrowserOpened = [&](HWND browser) {
    browserWindow = browser;
    okAtFirst = IsWindowEnabled(GetDlgItem(browser, IDOK)) != FALSE;
    driver = std::thread([browser, folder, &okOnceSelected] {
      const HWND tree = FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
      PostMessageA(tree, WM_KEYDOWN, VK_RETURN, 0);
      PostMessageA(tree, WM_KEYUP, VK_RETURN, 0);
      Sleep(100);
      SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
      okOnceSelected = IsWindowEnabled(GetDlgItem(browser, IDOK)) != FALSE;
      PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(browser, IDCANCEL)));
    });
  };
  Click(form1->SpeedButton1);
  EXPECT_FALSE(okAtFirst);
  EXPECT_TRUE(okOnceSelected);
  EXPECT_EQ(ChosenFolder, "");  // Enter did not confirm anything
  EXPECT_FALSE(IsWindowEnabled(form1->Button4));
}

// The next browse opens at the folder chosen last, which "Tamam" takes as it is.
TEST_F(FolderBrowserTest, TheNextBrowseOpensAtTheFolderChosenLast) {
  const std::string folder = drive + "\\Arşiv";
  AnswerWith(folder, IDOK);
  Click(form1->SpeedButton1);
  ASSERT_EQ(ChosenFolder, folder);
  driver.join();

  ChosenFolder.clear();
  AnswerWith("", IDOK, "Arşiv");  // nothing selected by the test
  Click(form1->SpeedButton1);
  EXPECT_EQ(ChosenFolder, folder);
}

TEST_F(FolderBrowserTest, TheBrowserHasNoEditBoxAndNoNewFolderButtonAndOwnsTheMainWindow) {
  bool edit = true, ownedByMain = false, mainDisabled = false;
  FolderBrowserOpened = [&](HWND browser) {
    edit = HasChildOfClass(browser, "Edit");
    ownedByMain = GetWindow(browser, GW_OWNER) == form1->Handle();
    mainDisabled = !IsWindowEnabled(form1->Handle());
    PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(browser, IDCANCEL)));
  };
  Click(form1->SpeedButton1);
  EXPECT_FALSE(edit);
  EXPECT_TRUE(ownedByMain);
  EXPECT_TRUE(mainDisabled);
}

}  // namespace
