// The windows under a real window manager: a virtual X display (Xvfb) with
// openbox, both started here. A click on the disabled main window must not
// bring it above the About window that it owns. Skipped where Xvfb, openbox,
// xdotool or xprop is missing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit3.h"
#include "application_setup.h"

namespace {

std::string missingTool;  // the first tool not found, when the test cannot run

std::string MissingTool() {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return tool;
  }
  return {};
}

// Starts a program in the background; its standard output goes to `outFd`
// when that is not -1.
pid_t Start(const std::vector<std::string>& command, int outFd = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (outFd >= 0) ::dup2(outFd, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ::pclose(pipe);
  }
  return output;
}

// Starts Xvfb on a free display and points DISPLAY at it.
pid_t StartDisplay() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                           "1024x768x24", "-nolisten", "tcp"});
  ::close(fds[1]);
  char number[32] = {};
  const ssize_t got = ::read(fds[0], number, sizeof number - 1);
  ::close(fds[0]);
  if (got <= 0) return -1;
  setenv("DISPLAY", (":" + std::to_string(std::strtol(number, nullptr, 10))).c_str(), 1);
  return pid;
}

bool WindowManagerRuns() {
  return QTest::qWaitFor(
      [] {
        return Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
               std::string::npos;
      },
      10000);
}

// The managed windows from bottom to top.
std::vector<WId> StackingOrder() {
  std::vector<WId> order;
  const std::string line = Output("xprop -root _NET_CLIENT_LIST_STACKING");
  const std::size_t hash = line.find('#');
  if (hash == std::string::npos) return order;
  std::istringstream ids(line.substr(hash + 1));
  std::string id;
  while (std::getline(ids, id, ',')) order.push_back(std::stoul(id, nullptr, 16));
  return order;
}

int PlaceIn(const std::vector<WId>& order, WId window) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == window) return static_cast<int>(i);
  }
  return -1;
}

TEST(WindowManagerTest, AClickOnTheMainWindowLeavesAboutOnTop) {
  if (!missingTool.empty()) GTEST_SKIP() << missingTool << " is not installed";
  TForm1 form;
  Form1 = &form;
  TForm3 about(&form);
  Form3 = &about;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const std::vector<WId> order = StackingOrder();
    return PlaceIn(order, about.winId()) > PlaceIn(order, form.winId()) &&
           PlaceIn(order, form.winId()) >= 0;
  }));

  // A real click, through the X server and the window manager, on a part of
  // the main window that About does not cover.
  const QPoint corner = form.mapToGlobal(QPoint(3, 3));
  ASSERT_FALSE(about.frameGeometry().contains(corner));
  Output("xdotool mousemove " + std::to_string(corner.x()) + " " + std::to_string(corner.y()) +
         " click 1");
  QTest::qWait(500);

  const std::vector<WId> order = StackingOrder();
  EXPECT_GT(PlaceIn(order, about.winId()), PlaceIn(order, form.winId()));
  EXPECT_EQ(order.back(), about.winId());
  EXPECT_TRUE(about.isVisible());
  Form1 = nullptr;
  Form3 = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  missingTool = MissingTool();
  pid_t display = -1, windowManager = -1;
  const bool listingOnly = GTEST_FLAG_GET(list_tests);
  if (missingTool.empty() && !listingOnly) {
    display = StartDisplay();
    if (display > 0) windowManager = Start({"openbox", "--sm-disable"});
    if (display <= 0 || !WindowManagerRuns()) missingTool = "a running Xvfb with openbox";
  }
  if (missingTool.empty() && !listingOnly) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int result;
  {
    QApplication application(argc, argv);
    PrepareApplication(application);
    result = RUN_ALL_TESTS();
  }
  Stop(windowManager);
  Stop(display);
  return result;
}
