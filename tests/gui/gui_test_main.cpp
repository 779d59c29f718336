// Runs the window tests inside one application object, on the offscreen
// platform unless QT_QPA_PLATFORM names another.
#include <QApplication>

#include <gtest/gtest.h>

#include "application_setup.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  PrepareApplication(application);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
