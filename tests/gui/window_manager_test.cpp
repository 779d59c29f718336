// The windows under a real window manager: a virtual X display (Xvfb) with
// openbox, or the window manager that --window-manager=NAME names (xfwm4),
// both started here with a home folder of their own. A click on the
// disabled main window must not bring it above the About or Help window that
// it waits for, and hands that window the activation; the frames of About and
// Help ask for what their layouts give them. Skipped where Xvfb, openbox,
// xdotool or xprop is missing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "application_setup.h"

namespace {

std::string missingTool;  // the first tool not found, when the test cannot run
std::string windowManager = "openbox";

std::string MissingTool() {
  for (const std::string& tool :
       {std::string("Xvfb"), windowManager, std::string("xdotool"), std::string("xprop")}) {
    if (QStandardPaths::findExecutable(QString::fromStdString(tool)).isEmpty()) return tool;
  }
  return {};
}

// The command that starts the window manager, without a session manager
// or a compositor. xfwm4 reads its settings over a session bus of its own.
std::vector<std::string> WindowManagerCommand() {
  if (windowManager == "xfwm4") return {"dbus-run-session", "--", "xfwm4", "--compositor=off"};
  return {windowManager, "--sm-disable"};
}

// Starts a program in the background, in a process group of its own with
// whatever it starts; its standard output goes to `outFd` when that is not -1.
pid_t Start(const std::vector<std::string>& command, int outFd = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (outFd >= 0) ::dup2(outFd, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Ends a program started here and everything it started.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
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

// The numbers of a window property of 32-bit items, empty when it is unset.
std::vector<unsigned long> Numbers(WId window, const char* property) {
  std::vector<unsigned long> numbers;
  const std::string line = Output("xprop -id " + std::to_string(window) + " " + property);
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return numbers;
  std::istringstream items(line.substr(equals + 1));
  std::string item;
  while (std::getline(items, item, ',')) numbers.push_back(std::stoul(item, nullptr, 0));
  return numbers;
}

WId ActiveWindow() {
  const std::string line = Output("xprop -root _NET_ACTIVE_WINDOW");
  const std::size_t hash = line.find('#');
  return hash == std::string::npos ? 0 : std::stoul(line.substr(hash + 1), nullptr, 16);
}

// How long a window manager may take to show, stack or activate a window:
// on a busy machine it takes seconds, and a fault still fails after this.
constexpr int kWindowManagerTime = 30000;

class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!missingTool.empty()) GTEST_SKIP() << missingTool << " is not installed";
    Form1 = &form;
    Form3 = &about;
    Form4 = &help;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kWindowManagerTime));
  }
  void TearDown() override {
    Form1 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
  }

  // Opens About or Help with its button and waits until the window manager
  // shows it above the main window.
  void Open(QPushButton* button, QWidget& window) {
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWindowManagerTime));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const std::vector<WId> order = StackingOrder();
          return PlaceIn(order, window.winId()) > PlaceIn(order, form.winId()) &&
                 PlaceIn(order, form.winId()) >= 0;
        },
        kWindowManagerTime));
  }

  TForm1 form;
  TForm3 about{&form};
  TForm4 help{&form};
};

struct OwnedWindow {
  const char* name;
  QPushButton* TForm1::*button;
  QWidget* (*window)(TForm3&, TForm4&);
};

void PrintTo(const OwnedWindow& w, std::ostream* os) { *os << w.name; }

const OwnedWindow kOwnedWindows[] = {
    {"About", &TForm1::Button3, [](TForm3& about, TForm4&) -> QWidget* { return &about; }},
    {"Help", &TForm1::Button2, [](TForm3&, TForm4& help) -> QWidget* { return &help; }},
};

class OwnedWindowTest : public WindowManagerTest,
                        public ::testing::WithParamInterface<OwnedWindow> {};

// A real click, through the X server and the window manager, on a part of
// the main window that the open window does not cover: the open window stays
// on top and becomes the active one, so that the keys go there.
TEST_P(OwnedWindowTest, AClickOnTheMainWindowActivatesTheOpenWindow) {
  QWidget& window = *GetParam().window(about, help);
  Open(form.*GetParam().button, window);
  const QPoint corner = form.mapToGlobal(QPoint(3, 3));
  ASSERT_FALSE(window.frameGeometry().contains(corner));
  Output("xdotool mousemove " + std::to_string(corner.x()) + " " + std::to_string(corner.y()) +
         " click 1");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return ActiveWindow() == window.winId(); }, kWindowManagerTime));
  QTest::qWait(200);

  const std::vector<WId> order = StackingOrder();
  EXPECT_GT(PlaceIn(order, window.winId()), PlaceIn(order, form.winId()));
  EXPECT_EQ(order.back(), window.winId());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(ActiveWindow(), window.winId());
  EXPECT_EQ(QApplication::activeWindow(), &window);
}

bool Iconic(WId window) {
  return Output("xprop -id " + std::to_string(window) + " WM_STATE").find("Iconic") !=
         std::string::npos;
}

// The window manager offers a minimise button although the frame asks for
// none (openbox), and minimises the main window with the open one: both come
// back, as a window without that button is not minimised on Windows.
// A window manager that honours the frame's hints refuses to minimise it.
TEST_P(OwnedWindowTest, AMinimisedWindowComesBackWithTheMainWindow) {
  QWidget& window = *GetParam().window(about, help);
  Open(form.*GetParam().button, window);
  Output("xdotool windowminimize " + std::to_string(window.winId()));
  (void)QTest::qWaitFor([&] { return window.isMinimized() || Iconic(window.winId()); }, 1000);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !Iconic(window.winId()) && !Iconic(form.winId()) && !window.isMinimized(); },
      5000));
  EXPECT_TRUE(window.isVisible());
  const std::vector<WId> order = StackingOrder();
  EXPECT_GT(PlaceIn(order, window.winId()), PlaceIn(order, form.winId()));
}

INSTANTIATE_TEST_SUITE_P(Windows, OwnedWindowTest, ::testing::ValuesIn(kOwnedWindows),
                         [](const ::testing::TestParamInfo<OwnedWindow>& info) {
                           return std::string(info.param.name);
                         });

// What the frames ask of the window manager: a dialog window; the functions
// and decorations of the Motif hints without minimise or maximise, and
// About without a close function or a menu either.
TEST_F(WindowManagerTest, AboutAndHelpAskForDialogFramesWithoutMinimiseOrMaximise) {
  constexpr unsigned long kFunctions = 1, kDecorations = 2;  // the hints' flags
  constexpr unsigned long kFunctionAll = 1, kFunctionMinimise = 8, kFunctionMaximise = 16,
                          kFunctionClose = 32;
  constexpr unsigned long kDecorAll = 1, kDecorMenu = 16, kDecorMinimise = 32, kDecorMaximise = 64;
  struct Frame {
    const char* name;
    QPushButton* button;
    QWidget* window;
    bool closes;
  };
  for (const Frame& frame :
       {Frame{"About", form.Button3, &about, false}, Frame{"Help", form.Button2, &help, true}}) {
    SCOPED_TRACE(frame.name);
    Open(frame.button, *frame.window);
    EXPECT_NE(Output("xprop -id " + std::to_string(frame.window->winId()) + " _NET_WM_WINDOW_TYPE")
                  .find("_NET_WM_WINDOW_TYPE_DIALOG"),
              std::string::npos);
    const std::vector<unsigned long> hints = Numbers(frame.window->winId(), "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u);
    const unsigned long flags = hints[0], functions = hints[1], decorations = hints[2];
    ASSERT_TRUE(flags & kFunctions);
    EXPECT_FALSE(functions & (kFunctionAll | kFunctionMinimise | kFunctionMaximise));
    EXPECT_EQ((functions & kFunctionClose) != 0, frame.closes);
    if (flags & kDecorations) {
      EXPECT_FALSE(decorations & (kDecorAll | kDecorMinimise | kDecorMaximise));
      if (!frame.closes) {
        EXPECT_FALSE(decorations & kDecorMenu);
      }
    }
    if (frame.window == &about) {
      about.SpeedButton1Click();
    } else {
      help.SpeedButton1Click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isEnabled(); }));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string option = "--window-manager=";
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind(option, 0) == 0) windowManager = argv[i] + option.size();
  }
  missingTool = MissingTool();
  // The display, the window manager and the windows keep what they write
  // (openbox its log, Qt its caches) in a home folder of this test's own.
  QTemporaryDir home;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                           "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString folder = home.filePath(QString::fromLatin1(name));
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv(name, folder.toLocal8Bit().constData(), 1);
  }
  pid_t display = -1, windowManagerProcess = -1;
  const bool listingOnly = GTEST_FLAG_GET(list_tests);
  if (missingTool.empty() && !listingOnly) {
    display = StartDisplay();
    if (display > 0) windowManagerProcess = Start(WindowManagerCommand());
    if (display <= 0 || !WindowManagerRuns()) missingTool = "a running Xvfb with " + windowManager;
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
  Stop(windowManagerProcess);
  Stop(display);
  return result;
}
