// The window tests' main: COM for the folder browser and the picture loader,
// and the windows' Tab key handling, as the program has them.
#include <gtest/gtest.h>
#include <ole2.h>

#include "form_window.h"
#include "message_loop.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  OleInitialize(nullptr);
  SetKeyboardRouter(FormWindow::RouteKeyboard);
  const int result = RUN_ALL_TESTS();
  OleUninitialize();
  return result;
}
