// "Yardım" and "Hakkında" show their windows without a modal loop: the main
// window disables itself and the handler returns at once. The keyboard
// presses the push buttons.
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <string>
#include <vector>

#include "Unit3.h"
#include "Unit4.h"
#include "main_window_fixture.h"

namespace {

class SecondaryWindowOpeningTest : public MainWindowTest {
 protected:
  SecondaryWindowOpeningTest() : about(&form), help(&form) {
    Form3 = &about;
    Form4 = &help;
  }
  ~SecondaryWindowOpeningTest() override {
    Form3 = nullptr;
    Form4 = nullptr;
  }

  TForm3 about;
  TForm4 help;
};

TEST_F(SecondaryWindowOpeningTest, YardimShowsHelpAndDisablesTheMainWindow) {
  QTest::mouseClick(form.Button2, Qt::LeftButton);
  EXPECT_TRUE(help.isVisible());
  EXPECT_FALSE(about.isVisible());
  EXPECT_FALSE(form.isEnabled());
  EXPECT_TRUE(help.isEnabled());
}

TEST_F(SecondaryWindowOpeningTest, HakkindaShowsAboutAndDisablesTheMainWindow) {
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  EXPECT_TRUE(about.isVisible());
  EXPECT_FALSE(help.isVisible());
  EXPECT_FALSE(form.isEnabled());
  EXPECT_TRUE(about.isEnabled());
}

}  // namespace

namespace {

// Help and About are owned by the main window, so that the window manager
// keeps them above it; while either is open the main window refuses to close.
struct Opening {
  const char* name;
  QPushButton* TForm1::*button;
};

void PrintTo(const Opening& o, std::ostream* os) { *os << o.name; }

class OwnedWindowTest : public SecondaryWindowOpeningTest,
                        public ::testing::WithParamInterface<Opening> {
 protected:
  QWidget* Opened() {
    if (GetParam().button == &TForm1::Button3) return &about;
    return &help;
  }
};

TEST_P(OwnedWindowTest, IsOwnedByTheMainWindowWhichRefusesToCloseMeanwhile) {
  QTest::mouseClick(form.*GetParam().button, Qt::LeftButton);
  ASSERT_TRUE(Opened()->isVisible());
  ASSERT_NE(Opened()->windowHandle(), nullptr);
  EXPECT_EQ(Opened()->windowHandle()->transientParent(), form.windowHandle());

  EXPECT_FALSE(form.close());
  EXPECT_FALSE(form.windowHandle()->close());  // the window manager's close button
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(Opened()->isVisible());
}

// Opened and left by the keyboard and the "OK" or "Tamam" button, the main
// window has its focus on the button that opened the window again.
TEST_P(OwnedWindowTest, GoingBackReturnsTheFocusToTheButtonThatOpenedIt) {
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QPushButton* opener = form.*GetParam().button;
  opener->setFocus();
  QTest::keyClick(opener, Qt::Key_Return);
  ASSERT_TRUE(Opened()->isVisible());
  EXPECT_EQ(form.focusWidget(), nullptr);

  QTest::mouseClick(Opened()->findChild<QToolButton*>(QStringLiteral("SpeedButton1")),
                    Qt::LeftButton);
  EXPECT_TRUE(form.isEnabled());
  EXPECT_EQ(form.focusWidget(), opener);
}

INSTANTIATE_TEST_SUITE_P(Windows, OwnedWindowTest,
                         ::testing::Values(Opening{"About", &TForm1::Button3},
                                           Opening{"Help", &TForm1::Button2}),
                         [](const ::testing::TestParamInfo<Opening>& info) {
                           return std::string(info.param.name);
                         });

// Enter and Return press the focused push button, as Space does; the speed
// buttons never have the focus to be pressed so.
struct KeyPress {
  const char* name;
  QPushButton* TForm1::*button;
  Qt::Key key;
};

void PrintTo(const KeyPress& k, std::ostream* os) { *os << k.name; }

class PushButtonKeyTest : public MainWindowTest, public ::testing::WithParamInterface<KeyPress> {};

TEST_P(PushButtonKeyTest, PressesTheFocusedButton) {
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QPushButton* button = form.*GetParam().button;
  button->setEnabled(true);
  QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);  // no handler runs
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  button->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), button);

  QTest::keyClick(button, GetParam().key);
  EXPECT_EQ(clicks, 1);
}

std::vector<KeyPress> KeyPresses() {
  const struct {
    const char* name;
    QPushButton* TForm1::*button;
  } buttons[] = {{"Yardim", &TForm1::Button2},
                 {"Hakkinda", &TForm1::Button3},
                 {"Basla", &TForm1::Button4},
                 {"Cik", &TForm1::Button1}};
  const struct {
    const char* name;
    Qt::Key key;
  } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
  static std::vector<std::string> names;
  names.reserve(12);
  std::vector<KeyPress> presses;
  for (const auto& b : buttons) {
    for (const auto& k : keys) {
      names.push_back(std::string(b.name) + k.name);
      presses.push_back({names.back().c_str(), b.button, k.key});
    }
  }
  return presses;
}

INSTANTIATE_TEST_SUITE_P(Keys, PushButtonKeyTest, ::testing::ValuesIn(KeyPresses()),
                         [](const ::testing::TestParamInfo<KeyPress>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(MainWindowTest, AClickOnTheSpeedButtonLeavesTheFocusWhereItWas) {
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.Button3->setFocus();
  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(QApplication::focusWidget(), form.Button3);
  EXPECT_EQ(form.SpeedButton1->focusPolicy(), Qt::NoFocus);
}

}  // namespace
