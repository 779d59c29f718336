// A run from the main window: a whole tree on a drive of its own, the window
// during the run, a stop, a close, an I/O error and a refused comment.
#include <filesystem>

#include "maker_addresses.h"
#include "program_values.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "window_fixture.h"
#include "window_text.h"
#include "windows_test_support.h"
#include "zip_fixture.h"

namespace {

using Lines = std::vector<std::string>;

using report_text::Summary;

using report_text::kStopped;

class WindowRunTest : public WindowTest {
 protected:
  void SetUp() override {
    const std::string drive = EnvironmentValue("ZELVORA_TEST_RUN_DRIVE");
    if (drive.empty()) GTEST_SKIP() << "no drive for the runs (ZELVORA_TEST_RUN_DRIVE)";
    WindowTest::SetUp();
    tree = drive + "\\run-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount());
    MakeFoldersAnsi(tree);
    UseTempFolder(temp.path() + "\\");
  }
  void TearDown() override {
    if (!tree.empty()) {
      ClearAttributesBelow(tree);
      std::error_code ignored;
      std::filesystem::remove_all(tree, ignored);
    }
    WindowTest::TearDown();
  }

  void Put(const std::string& relative, const std::string& bytes) {
    const std::string path = tree + "\\" + relative;
    MakeFoldersAnsi(path.substr(0, path.find_last_of('\\')));
    ASSERT_TRUE(WriteFileAnsi(path, bytes));
  }
  std::string Read(const std::string& relative) { return ReadFileAnsi(tree + "\\" + relative); }

  void ChooseTree() {
    browserAnswers = {tree};
    Click(form1->SpeedButton1);
  }
  std::string Comment(const std::string& box) { return box + "\r\n\r\n" + CommentTrailer(); }
  Lines Report() { return LinesOf(form1->Memo2); }

  void ExpectIdle() {
    EXPECT_EQ(WindowText(form1->Button4), "Başla");
    for (HWND control : {form1->Memo1, form1->SpeedButton1, form1->Button1, form1->Button3}) {
      EXPECT_TRUE(IsWindowEnabled(control));
    }
    EXPECT_EQ(form1->PathLabel1->Caption(), tree);
    EXPECT_FALSE(StopRequested);
    EXPECT_TRUE(TempFilesIn(temp.path()).empty());
  }

  ScratchFolder temp;
  std::string tree;
};

TEST_F(WindowRunTest, AWholeTreeIsStampedAndTheReportEndsWithTheSummary) {
  const std::string plain = StoredZip({{"a.txt", "bir"}});
  const std::string commented = StoredZip({{"c.txt", "üç"}}, "eski yorum");
  Put("a.zip", plain);
  Put("alt\\b.ZIP", plain);
  Put("alt\\c.zip", commented);
  Put(".gizli\\d.zip", plain);
  Put("notlar.txt", "not");
  ChooseTree();
  SendMessageA(form1->Memo1, WM_LBUTTONDOWN, MK_LBUTTON, 0);  // the first press empties it
  SetWindowTextA(form1->Memo1, "Arşivin yorumu\r\nikinci satır");
  Click(form1->Button4);

  Lines expected = {report_text::Failed(tree + "\\alt\\c.zip")};
  for (const std::string& line : Summary(1, 4, 3, 2)) expected.push_back(line);
  EXPECT_EQ(Report(), expected);
  const std::string comment = Comment(Windows1254(u8"Arşivin yorumu\r\nikinci satır"));
  EXPECT_EQ(Read("a.zip"), WithComment(plain, comment));
  EXPECT_EQ(Read("alt\\b.ZIP"), WithComment(plain, comment));
  EXPECT_EQ(Read("alt\\c.zip"), commented);
  EXPECT_EQ(Read(".gizli\\d.zip"), plain);
  EXPECT_TRUE(messages.empty());
  ExpectIdle();
}

TEST_F(WindowRunTest, DuringARunOnlyYardimAndDurCanBePressed) {
  Put("buyuk.zip", StoredZipOfSize(1024 * 1024));
  ChooseTree();
  int runningSamples = 0;
  Sampler sampler([&] {
    if (WindowText(form1->Button4) != "Dur") return;
    ++runningSamples;
    EXPECT_FALSE(IsWindowEnabled(form1->Memo1));
    EXPECT_FALSE(IsWindowEnabled(form1->SpeedButton1));
    EXPECT_FALSE(IsWindowEnabled(form1->Button1));
    EXPECT_FALSE(IsWindowEnabled(form1->Button3));
    EXPECT_TRUE(Clickable(form1->Button2));
    EXPECT_TRUE(Clickable(form1->Button4));
    EXPECT_EQ(form1->PathLabel1->Caption(), tree + "\\buyuk.zip");
  });
  Click(form1->Button4);
  EXPECT_GT(runningSamples, 0);
  EXPECT_EQ(Report(), Summary(0, 1, 1, 1));
  ExpectIdle();
}

TEST_F(WindowRunTest, DurDuringALargeArchiveFinishesItAndEndsTheWalk) {
  const std::string big = StoredZipOfSize(1024 * 1024);
  Put("bir.zip", big);
  Put("iki.zip", big);
  int stops = 0;
  ChooseTree();
  Sampler sampler([&] {
    if (stops == 0 && WindowText(form1->Button4) == "Dur") {
      ++stops;
      Click(form1->Button4);
    }
  });
  Click(form1->Button4);
  ASSERT_EQ(stops, 1);
  Lines expected = {kStopped, ""};
  for (const std::string& line : Summary(0, 1, 1, 1)) expected.push_back(line);
  EXPECT_EQ(Report(), expected);
  // The archive in progress was finished, the other one never begun.
  const int stamped = (Read("bir.zip") != big) + (Read("iki.zip") != big);
  EXPECT_EQ(stamped, 1);
  ExpectIdle();
}

TEST_F(WindowRunTest, YardimDuringARunKeepsDurOutOfReachUntilTamam) {
  Put("buyuk.zip", StoredZipOfSize(2 * 1024 * 1024));
  ChooseTree();
  int step = 0;
  Sampler sampler([&] {
    if (WindowText(form1->Button4) != "Dur") return;
    if (step == 0) {
      Click(form1->Button2);
    } else if (step == 1) {
      EXPECT_TRUE(form4->Visible());
      EXPECT_FALSE(Clickable(form1->Button4));
      Click(form4->SpeedButton1);
    } else if (step == 2) {
      EXPECT_TRUE(Clickable(form1->Button4));
    }
    ++step;
  });
  Click(form1->Button4);
  EXPECT_GE(step, 3);
  EXPECT_EQ(Report(), Summary(0, 1, 1, 1));
  ExpectIdle();
}

TEST_F(WindowRunTest, ClosingTheMainWindowDuringARunEndsTheProgramOnceTheRunIsOver) {
  Put("buyuk.zip", StoredZipOfSize(1024 * 1024));
  ChooseTree();
  int closes = 0, quitsDuringRun = 0;
  Sampler sampler([&] {
    if (WindowText(form1->Button4) != "Dur") return;
    if (closes++ == 0) SendMessageA(form1->Handle(), WM_CLOSE, 0, 0);
    quitsDuringRun += quitRequests;
  });
  Click(form1->Button4);
  EXPECT_GT(closes, 0);
  EXPECT_EQ(quitsDuringRun, 0);
  EXPECT_EQ(quitRequests, 1);
  EXPECT_EQ(Report(), Summary(0, 1, 1, 1));
}

TEST_F(WindowRunTest, AnArchiveThatCannotBeReadIsLeftAsItIsWithItsLine) {
  // A folder that the test run makes with one archive in it that links to the
  // reading process's own memory: its size reads as 0, so it has no end
  // record, and an archive that receives no comment is never copied or read
  // further. (A read that fails still ends the run as an I/O error; the
  // core's and zelvora-cli's tests show it.)
  const std::string unreadable = EnvironmentValue("ZELVORA_TEST_UNREADABLE_TREE");
  if (unreadable.empty()) GTEST_SKIP() << "no folder with an unreadable archive";
  browserAnswers = {unreadable};
  Click(form1->SpeedButton1);
  Click(form1->Button4);
  EXPECT_TRUE(messages.empty());
  Lines expected{report_text::Failed(unreadable + "\\bozuk.zip")};
  for (const std::string& line : Summary(0, 1, 1, 0)) expected.push_back(line);
  EXPECT_EQ(Report(), expected);
  EXPECT_EQ(WindowText(form1->Button4), "Başla");
  EXPECT_TRUE(IsWindowEnabled(form1->Button1));
  EXPECT_EQ(form1->PathLabel1->Caption(), unreadable);
  EXPECT_TRUE(TempFilesIn(temp.path()).empty());
}

TEST_F(WindowRunTest, AnIoErrorEndsTheRunWithItsMessageAndTheWindowGoesBackToIdle) {
  // A folder that the test run makes with one archive in it that links to a
  // kernel attribute file: it has a size, and every read of it fails with
  // the system's I/O error.
  const std::string failing = EnvironmentValue("ZELVORA_TEST_FAILING_READ_TREE");
  if (failing.empty()) GTEST_SKIP() << "no folder with an archive whose reads fail";
  browserAnswers = {failing};
  Click(form1->SpeedButton1);
  Click(form1->Button4);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(messages[0].text, "I/O error 21");
  EXPECT_EQ(Report(), Lines({report_text::InOutError(failing + "\\bozuk.zip", "I/O error 21")}));
  EXPECT_EQ(WindowText(form1->Button4), "Başla");
  EXPECT_TRUE(IsWindowEnabled(form1->Button1));
  EXPECT_TRUE(TempFilesIn(temp.path()).empty());
}

// The second click of a double click on "Dur" lands on "Başla" once the
// stop has ended the run: within the double-click time it does nothing,
// later it starts the next run.
TEST_F(WindowRunTest, AClickRightAfterAStopStartsNoRunWithinTheDoubleClickTime) {
  const std::string big = StoredZipOfSize(1024 * 1024);
  Put("bir.zip", big);
  ChooseTree();
  for (const bool withinDoubleClickTime : {true, false}) {
    SCOPED_TRACE(withinDoubleClickTime);
    form1->DoubleClickTime = [withinDoubleClickTime] {
      return withinDoubleClickTime ? 60000u : 0u;
    };
    bool stopped = false;
    {
      Sampler sampler([&] {
        if (!stopped && WindowText(form1->Button4) == "Dur") {
          stopped = true;
          Click(form1->Button4);
        }
      });
      Click(form1->Button4);
    }
    ASSERT_TRUE(stopped);
    const Lines stoppedReport = Report();
    ASSERT_EQ(stoppedReport.front(), kStopped);
    Click(form1->Button4);
    if (withinDoubleClickTime) {
      EXPECT_EQ(Report(), stoppedReport);
    } else {
      // The next run meets the archive that the stopped one stamped.
      Lines expected = {report_text::Failed(tree + "\\bir.zip")};
      for (const std::string& line : Summary(0, 1, 1, 0)) expected.push_back(line);
      EXPECT_EQ(Report(), expected);
    }
    ExpectIdle();
  }
}

// A chosen folder that is a link to a folder is walked through the link.
TEST_F(WindowRunTest, AChosenFolderThatIsALinkIsWalkedThroughIt) {
  const std::string plain = StoredZip({{"a.txt", "bir"}});
  Put("hedef\\a.zip", plain);
  FolderLink link(tree + "\\bag", tree + "\\hedef");
  if (!link.Made()) GTEST_SKIP() << "no link to a folder can be made here";
  browserAnswers = {tree + "\\bag"};
  Click(form1->SpeedButton1);
  EXPECT_EQ(form1->PathLabel1->Caption(), tree + "\\bag");
  Click(form1->Button4);
  EXPECT_EQ(Report(), Summary(0, 1, 1, 1));
  EXPECT_EQ(Read("hedef\\a.zip"), WithComment(plain, Comment("")));
}

// Letters that Windows-1254 lacks, pasted into the comment box, stay there as
// they are; the run is refused with each of them named once, and nothing is
// touched. A letter with a best-fit look-alike ("ā" for "a") is refused too.
TEST_F(WindowRunTest, ACommentWithLettersThatWindows1254LacksIsRefused) {
  struct Case {
    const wchar_t* box;
    const wchar_t* missing;
  };
  const Case cases[] = {
      {L"Yorum: \u0391\u03bb\u03bb\u03b1", L"\u0391\u03bb\u03b1"},  // Greek
      {L"\u041f\u0440\u0438\u0432\u0435\u0442 \u015f",
       L"\u041f\u0440\u0438\u0432\u0435\u0442"},  // Cyrillic
      {L"S\u0101m", L"\u0101"},                   // a best fit would be "a"
      {L"g\xfcl \U0001F600", L"\U0001F600"},      // beyond the first plane
  };
  const std::string plain = StoredZip({{"a.txt", "bir"}});
  Put("a.zip", plain);
  ChooseTree();
  SetWindowTextA(form1->Memo2, "önceki rapor\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.box)));
    wideMessages.clear();
    SetWindowTextW(form1->Memo1, c.box);
    Click(form1->Button4);
    ASSERT_EQ(wideMessages.size(), 1u);
    const std::wstring& text = wideMessages[0];
    EXPECT_EQ(text.substr(text.size() - wcslen(c.missing)), c.missing);
    EXPECT_NE(text.find(L"Windows-1254"), std::wstring::npos);
    std::vector<wchar_t> box(256);
    GetWindowTextW(form1->Memo1, box.data(), 256);
    EXPECT_EQ(std::wstring(box.data()), c.box);
    EXPECT_EQ(Report(), Lines({Windows1254(u8"önceki rapor")}));
    EXPECT_EQ(Read("a.zip"), plain);
    ExpectIdle();
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(WindowRunTest, ACommentTooLongForAnArchiveIsRefusedAndNothingIsTouched) {
  const std::string plain = StoredZip({{"a.txt", "bir"}});
  Put("a.zip", plain);
  ChooseTree();
  SetWindowTextA(form1->Memo2, "önceki rapor\r\n");
  SetWindowTextA(form1->Memo1, std::string(70000, 'y').c_str());
  Click(form1->Button4);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, 0u);
  EXPECT_FALSE(messages[0].text.empty());
  EXPECT_EQ(Report(), Lines({Windows1254(u8"önceki rapor")}));
  EXPECT_EQ(Read("a.zip"), plain);
  ExpectIdle();
}

}  // namespace
