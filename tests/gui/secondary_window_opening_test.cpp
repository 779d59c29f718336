// "Yardım" and "Hakkında" show their windows without a modal loop: the main
// window disables itself and the handler returns at once.
#include <QTest>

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
