// Whole runs started from the main window over real folders of archives.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "Unit4.h"
#include "independent_reader.h"
#include "report_texts.h"
#include "run_fixture.h"

namespace {

// Drives whole runs from the main window over scratch folders of real archives, then compares the
// report, the comments on disk and the state of the controls with what is expected. The usual path
// is to fill `tree`, choose it and call RunWithSamples, whose click on Button4 returns only when
// the run is over; a timer records the window while it lasts. That timer also calls `duringRun`,
// through which a test clicks again in the middle of a run. Both Q overloads decode UTF-8, so
// native paths and report lines compare equal to widget text.
QString Q(const std::string& native) { return QString::fromStdString(native); }

QStringList Q(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << Q(line);
  return list;
}

TEST_F(RunTest, ARunStampsTheTreeAndPutsTheWindowBackAsItWas) {
  const std::string a = Archive("a.zip");
  // This archive already carries a comment, so the run reports it as failed and leaves "eski" in
  // place.
  const std::string d = Archive("d.zip", "eski");
  MakeFolders(tree / "alt");
  // The subfolder and the upper-case extension show that the walk descends and matches ".ZIP" as
  // well as ".zip".
  const std::string b = Archive("alt/b.ZIP");
  WriteFileBytes(tree / "alt/notlar.txt", "not");
  MakeFolders(tree / ".gizli");
  const std::string hidden = Archive(".gizli/c.zip");

  ChooseFolder(Q(tree.path()));
  TypeComment("Arşiv yorumu");
  RunWithSamples();

  const QStringList report = Report();
  ASSERT_EQ(report.size(), 5) << form.Memo2->toPlainText().toStdString();
  EXPECT_EQ(report[0], Q(report_text::Failed(d)));
  // The counts follow from the tree outside ".gizli": one archive refused, four files, three of
  // them archives, two stamped.
  EXPECT_EQ(report.mid(1), Q(report_text::Summary(1, 4, 3, 2)));

  EXPECT_EQ(ZipfileComment(a), ExpectedComment("Arşiv yorumu"));
  EXPECT_EQ(ZipfileComment(b), ExpectedComment("Arşiv yorumu"));
  EXPECT_EQ(ZipfileComment(d), "eski");
  EXPECT_EQ(ZipfileComment(hidden), "");

  // While the run went on: "Dur", each archive in the label, the four
  // controls disabled and "Yardım" enabled.
  QStringList shown = ShownPaths();
  // A folder lists its entries in no fixed order, so only the set of shown paths is compared.
  shown.sort();
  EXPECT_EQ(shown, QStringList({Q(a), Q(b), Q(d)}));
  for (const RunSample& s : samples) {
    if (s.caption != "Dur") continue;
    EXPECT_FALSE(s.commentBox || s.chooseFolder || s.exit || s.about);
    EXPECT_TRUE(s.help);
  }

  EXPECT_EQ(form.Button4->text(), QString::fromUtf8("Başla"));
  EXPECT_EQ(form.PathLabel1->Caption(), Q(tree.path()));
  EXPECT_TRUE(form.Memo1->isEnabled() && form.SpeedButton1->isEnabled() &&
              form.Button1->isEnabled() && form.Button3->isEnabled() && form.Button4->isEnabled());
  EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(TempFilesIn(temp.path()).empty());
}

class StopTest : public RunTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopTest, AStopDuringALargeArchiveEndsTheWalkAfterItWithTheFullSummary) {
  const int stopClicks = GetParam();
  const std::string big = tree / "buyuk.zip";
  WriteFileBytes(big, StoredZipOfSize(3 * 1024 * 1024));
  const std::string small = Archive("kucuk.zip");
  int clicks = 0;
  // The click waits until the label shows the large archive, so the stop falls inside its
  // processing. The counter rises before the click, so a nested call during the click could not
  // click once too often.
  duringRun = [&] {
    if (form.Button4->text() == "Dur" && form.PathLabel1->Caption() == Q(big) &&
        clicks < stopClicks) {
      ++clicks;
      QTest::mouseClick(form.Button4, Qt::LeftButton);
    }
  };

  ChooseFolder(Q(tree.path()));
  RunWithSamples();
  ASSERT_EQ(clicks, stopClicks);

  // The walk may meet the small archive first; after the stop it meets none.
  const QStringList shown = ShownPaths();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.back(), Q(big));
  const int stamped = int(shown.size());
  // Two shown paths mean that the small archive came first and was stamped; one means that the
  // stop came before it, so its comment is still empty.
  EXPECT_EQ(ZipfileComment(small), stamped == 2 ? ExpectedComment("") : "");
  // A stop does not cut the current archive short: it still gets its whole comment.
  EXPECT_EQ(ZipfileComment(big), ExpectedComment(""));

  QStringList expected;
  // Each click on "Dur" adds its own stop lines, so two clicks give them twice before the one
  // summary.
  for (int i = 0; i < stopClicks; ++i) {
    expected << Q(report_text::StopLines());
  }
  expected << Q(report_text::Summary(0, stamped, stamped, stamped));
  EXPECT_EQ(Report(), expected);
  EXPECT_EQ(form.Button4->text(), QString::fromUtf8("Başla"));
  EXPECT_FALSE(StopRequested);
}

INSTANTIATE_TEST_SUITE_P(OneOrTwoClicks, StopTest, ::testing::Values(1, 2));

// A click on "Başla" right after a stop: within the double-click time it is
// the second half of a double click on "Dur" and does nothing; later it starts
// the next run.
struct ClickAfterStop {
  int doubleClickMs;
  bool startsRun;
};

void PrintTo(const ClickAfterStop& c, std::ostream* os) {
  *os << c.doubleClickMs << " ms, " << (c.startsRun ? "starts a run" : "does nothing");
}

class ClickAfterStopTest : public RunTest, public ::testing::WithParamInterface<ClickAfterStop> {
 protected:
  // The interval belongs to the whole application, so it is put back even when an assertion ends
  // the test early; otherwise later tests would run with 20 or 60000 ms.
  ~ClickAfterStopTest() override { QApplication::setDoubleClickInterval(savedInterval_); }

 private:
  int savedInterval_ = QApplication::doubleClickInterval();
};

TEST_P(ClickAfterStopTest, StartsTheNextRunOnlyOnceTheDoubleClickTimeIsOver) {
  const ClickAfterStop c = GetParam();
  QApplication::setDoubleClickInterval(c.doubleClickMs);
  const std::string big = tree / "buyuk.zip";
  WriteFileBytes(big, StoredZipOfSize(3 * 1024 * 1024));
  bool stopped = false;
  duringRun = [&] {
    if (!stopped && form.Button4->text() == "Dur" && form.PathLabel1->Caption() == Q(big)) {
      stopped = true;
      QTest::mouseClick(form.Button4, Qt::LeftButton);
    }
  };
  ChooseFolder(Q(tree.path()));
  RunWithSamples();
  ASSERT_TRUE(stopped);
  const QStringList stoppedReport = Report();
  ASSERT_EQ(stoppedReport.front(), Q(report_text::kStopped));

  duringRun = nullptr;
  // With 20 ms the wait is 70 ms, well past the interval. With 60000 ms the second click follows
  // at once and falls inside it.
  if (c.startsRun) QTest::qWait(c.doubleClickMs + 50);
  RunWithSamples();
  if (c.startsRun) {
    // The next run meets the stamped archive, which has a comment now.
    EXPECT_EQ(Report().front(), Q(report_text::Failed(big)));
  } else {
    // A second run would have replaced this report with one that begins with the failed archive,
    // so an equal report shows that none started.
    EXPECT_EQ(Report(), stoppedReport);
  }
  EXPECT_EQ(ZipfileComment(big), ExpectedComment(""));
  EXPECT_EQ(form.Button4->text(), QString::fromUtf8("Başla"));
}

INSTANTIATE_TEST_SUITE_P(SoonOrLate, ClickAfterStopTest,
                         ::testing::Values(ClickAfterStop{60000, false}, ClickAfterStop{20, true}));

// Lowers the largest file that this process may write, so that the copy of
// a large archive fails in the middle with the system's own error.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // program can report.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    // Only the soft limit goes down. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the signal gets its default action back, so no write can meet the
    // low limit while the signal is deadly.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit saved_{};
};

TEST_F(RunTest, AnIoErrorIsShownAndTheWindowGoesBackToIdle) {
  const std::string big = tree / "buyuk.zip";
  const std::string content = StoredZipOfSize(1024 * 1024);
  WriteFileBytes(big, content);
  ChooseFolder(Q(tree.path()));
  {
    // The limit of 256 KiB is a quarter of the archive's 1 MiB. The inner block ends it before the
    // checks below run.
    FileSizeLimit limit(256 * 1024);
    RunWithSamples();
  }

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
  EXPECT_EQ(messages[0].text, "I/O error 112");  // a full disk, by its Windows number
  EXPECT_EQ(Report(), QStringList({Q(report_text::InOutError(big, "I/O error 112"))}));
  // The failed run leaves the archive byte for byte as it was, and no temporary file behind.
  EXPECT_EQ(ReadFileBytes(big), content);
  EXPECT_TRUE(TempFilesIn(temp.path()).empty());

  EXPECT_EQ(form.Button4->text(), QString::fromUtf8("Başla"));
  EXPECT_EQ(form.PathLabel1->Caption(), Q(tree.path()));
  EXPECT_TRUE(form.Memo1->isEnabled() && form.SpeedButton1->isEnabled() &&
              form.Button1->isEnabled() && form.Button3->isEnabled());
  EXPECT_FALSE(StopRequested);
}

struct RefusedCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  QString comment;
  const char* messageStart;
};

class RefusedCommentTest : public RunTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCommentTest, IsShownInAMessageBoxAndNoRunStarts) {
  const std::string a = Archive("a.zip");
  ChooseFolder(Q(tree.path()));
  // Text put here beforehand shows that a refused comment leaves the old report untouched.
  form.Memo2->setPlainText(QString::fromUtf8("önceki rapor"));
  form.Memo1->setPlainText(GetParam().comment);
  RunWithSamples();

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
  EXPECT_TRUE(messages[0].text.startsWith(QString::fromUtf8(GetParam().messageStart)))
      << messages[0].text.toStdString();
  EXPECT_EQ(form.Memo2->toPlainText(), QString::fromUtf8("önceki rapor"));
  EXPECT_EQ(form.Button4->text(), QString::fromUtf8("Başla"));
  EXPECT_TRUE(form.Memo1->isEnabled());
  EXPECT_EQ(ZipfileComment(a), "");
}

// The first comment has characters that Windows-1254 cannot encode. The second has 70000
// characters, above the 65535 bytes that a zip file's 16-bit comment length can express.
INSTANTIATE_TEST_SUITE_P(
    Comments, RefusedCommentTest,
    ::testing::Values(RefusedCase{"OutsideWindows1254", QString::fromUtf8("日本 arşivi"),
                                  "Yorumdaki şu karakterler"},
                      RefusedCase{"TooLong", QString(70000, u'a'), "Yorum çok uzun"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_F(RunTest, HelpCanBeOpenedWhileTheRunGoesOn) {
  TForm4 help(&form);
  // The global must point to the window before the click on "Yardım", and is cleared below before
  // `help` goes out of scope, so it never dangles.
  Form4 = &help;
  const std::string big = tree / "buyuk.zip";
  WriteFileBytes(big, StoredZipOfSize(1024 * 1024));
  bool opened = false;
  duringRun = [&] {
    if (!opened && form.Button4->text() == "Dur") {
      opened = true;
      QTest::mouseClick(form.Button2, Qt::LeftButton);
    }
  };
  ChooseFolder(Q(tree.path()));
  RunWithSamples();
  Form4 = nullptr;

  EXPECT_TRUE(opened);
  EXPECT_TRUE(help.isVisible());
  EXPECT_FALSE(form.isEnabled());  // until the Help window leads back
  EXPECT_EQ(Report().back(), Q(report_text::CommentedCount(1, 1)));
}

}  // namespace

namespace {

// The user chose the link, so the run follows it once; a link below it is
// never followed, and the path label keeps the folder as chosen.
TEST_F(RunTest, AChosenFolderThatIsALinkIsWalkedThroughTheLink) {
  // Lies outside `tree`, so its archive could be stamped only by following the inner link.
  ScratchFolder elsewhere;
  const std::string inside = Archive("a.zip");
  WriteFileBytes(elsewhere / "disari.zip", StoredZip({{"belge.txt", "içerik"}}));
  ASSERT_EQ(::symlink(elsewhere.path().c_str(), (tree / "ic-baglanti").c_str()), 0);
  ScratchFolder links;
  const std::string link = links / "baglanti";
  ASSERT_EQ(::symlink(tree.path().c_str(), link.c_str()), 0);

  ChooseFolder(QString::fromStdString(link));
  EXPECT_EQ(form.PathLabel1->Caption(), QString::fromStdString(link));
  RunWithSamples();

  // One archive found and one stamped: the chosen link was followed, the inner one was not.
  EXPECT_EQ(Report().back(), Q(report_text::CommentedCount(1, 1)));
  EXPECT_EQ(ZipfileComment(inside), ExpectedComment(""));
  EXPECT_EQ(ZipfileComment(elsewhere / "disari.zip"), "");
  EXPECT_EQ(form.PathLabel1->Caption(), QString::fromStdString(link));
}

}  // namespace
