// Ending the program: "Çık", and closing the main window during a run.
#include <QCoreApplication>
#include <QTimer>

#include "independent_reader.h"
#include "report_texts.h"
#include "run_fixture.h"

namespace {

// Runs the application's event loop as the program does; fails the test if
// nothing ends it within the time given.
int RunEventLoop(int timeoutMs = 60000) {
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(timeoutMs);
  return QCoreApplication::exec();
}

TEST_F(MainWindowTest, CikClosesTheWindowAndEndsTheProgram) {
  QTimer::singleShot(0, form.Button1, [this] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
  EXPECT_EQ(RunEventLoop(), 0);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(RunTest, ClosingDuringARunLetsTheRunFinishThenTheProgramEnds) {
  const std::string big = tree / "buyuk.zip";
  WriteFileBytes(big, StoredZipOfSize(2 * 1024 * 1024));
  ChooseFolder(QString::fromStdString(tree.path()));

  bool closeAsked = false;
  bool visibleAfterClose = false;
  duringRun = [&] {
    if (!closeAsked && form.Button4->text() == "Dur") {
      closeAsked = true;
      form.close();
      visibleAfterClose = form.isVisible();
    }
  };
  QTimer::singleShot(0, form.Button4, [this] { RunWithSamples(); });

  EXPECT_EQ(RunEventLoop(), 0);
  EXPECT_TRUE(closeAsked);
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Report().back(), QString::fromStdString(report_text::CommentedCount(1, 1)));
  EXPECT_EQ(ZipfileComment(big), ExpectedComment(""));
}

}  // namespace
