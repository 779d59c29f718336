// The three windows as the program makes them, with the outside world
// replaced: the folder browser answers what the test says, message boxes and
// the end of the program are recorded.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"

struct ShownMessage {
  UINT icon;
  std::string text;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Clicks a control as a user would, which only works when it is enabled.
  static void Click(HWND control);
  // The lines of a memo, each ended by CR LF.
  static std::vector<std::string> LinesOf(HWND memo);
  // The client size of a window.
  static SIZE ClientSize(HWND window);
  // Makes the client area of a window `width` x `height`.
  static void ResizeClient(HWND window, int width, int height);

  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm3> form3;
  std::unique_ptr<TForm4> form4;
  std::vector<std::string> browserAnswers;  // taken one per browse; "" is a cancel
  std::vector<ShownMessage> messages;
  std::vector<std::wstring> wideMessages;  // those that Windows-1254 cannot hold
  int quitRequests = 0;
};

// Runs `sample` on the window thread each time that thread processes
// messages, from a second thread that sends it there: during a run, that is
// after every block the writer copies.
class Sampler {
 public:
  explicit Sampler(std::function<void()> sample);
  ~Sampler();
  Sampler(const Sampler&) = delete;
  Sampler& operator=(const Sampler&) = delete;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::function<void()> sample_;
  HWND window_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::thread sender_;
};
