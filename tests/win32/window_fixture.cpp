/*
 * Builds the three windows afresh for each test, replaces form1's calls to the outside with ones
 * that answer from or record into the fixture, and takes the windows down again. The helpers click
 * controls, read memo lines and size windows by their client area. The Sampler lets a test look at
 * the windows while a click is still being handled: a second thread keeps sending a message to a
 * hidden window, whose procedure runs the sample on the thread that made it.
 */
#include "window_fixture.h"

#include "message_loop.h"
#include "program_values.h"
#include "window_text.h"

void WindowTest::SetUp() {
  DiscardPendingMessages();
  // These globals outlive a test, so each one starts by putting them back.
  FirstMemoClick = true;
  ChosenFolder.clear();
  StopRequested = false;
  // form1 comes first because the other two are made with its handle.
  form1 = std::make_unique<TForm1>();
  Form1 = form1.get();
  form3 = std::make_unique<TForm3>(form1->Handle());
  Form3 = form3.get();
  form4 = std::make_unique<TForm4>(form1->Handle());
  Form4 = form4.get();
  form1->BrowseForFolder = [this] {
    // With no answers left, a browse counts as a cancel.
    if (browserAnswers.empty()) return std::string();
    const std::string answer = browserAnswers.front();
    browserAnswers.erase(browserAnswers.begin());
    return answer;
  };
  form1->ShowMessage = [this](UINT icon, const std::string& text) {
    messages.push_back({icon, text});
  };
  form1->ShowWideMessage = [this](const std::wstring& text) { wideMessages.push_back(text); };
  form1->QuitApplication = [this] { ++quitRequests; };
  form1->Show();
}

void WindowTest::TearDown() {
  // The global pointers are cleared before the forms go, so none of them points to a destroyed
  // form. form1 goes last, as the others were made with its handle.
  Form1 = nullptr;
  Form3 = nullptr;
  Form4 = nullptr;
  form4.reset();
  form3.reset();
  form1.reset();
  // A WM_QUIT left behind would end the next test's first dialog at once.
  DiscardPendingMessages();
}

void WindowTest::Click(HWND control) {
  // A failed ASSERT returns only from Click: the test is marked as failed but carries on after the
  // call.
  ASSERT_TRUE(Clickable(control)) << WindowText(control) << " cannot be clicked";
  SendMessageA(control, BM_CLICK, 0, 0);
}

std::vector<std::string> WindowTest::LinesOf(HWND memo) {
  const std::string text = WindowText(memo);
  std::vector<std::string> lines;
  size_t start = 0;
  // Empty lines are kept, but a final CR LF adds none: "a\r\n\r\nb" gives "a", "" and "b", while
  // "a\r\n" gives just "a".
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

SIZE WindowTest::ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

void WindowTest::ResizeClient(HWND window, int width, int height) {
  RECT frame{}, client{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  // The client rectangle starts at 0, so its right edge is its width. A window 316 wide with a
  // client width of 300 has 16 extra; asking for 400 sets 416.
  const int extraX = (frame.right - frame.left) - client.right;
  const int extraY = (frame.bottom - frame.top) - client.bottom;
  SetWindowPos(window, nullptr, 0, 0, width + extraX, height + extraY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

constexpr UINT kSample = WM_APP + 1;
const char* const kSamplerClass = "ZelvoraTestSampler";

}  // namespace

Sampler::Sampler(std::function<void()> sample) : sample_(std::move(sample)) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kSamplerClass;
  RegisterClassA(&windowClass);  // fails harmlessly when already there
  window_ = CreateWindowExA(0, kSamplerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  // Must come before the thread starts, since the procedure finds its Sampler here. Messages sent
  // during creation find null and go to the default handling.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  const HWND target = window_;
  sender_ = std::thread([this, target] {
    while (!stop_) {
      DWORD_PTR ignored = 0;
      // Delivered only when the window thread processes messages. The 50 ms limit lets the loop
      // look at `stop_` again even if that thread is busy.
      SendMessageTimeoutA(target, kSample, 0, 0, SMTO_NORMAL, 50, &ignored);
    }
    done_ = true;
  });
}

Sampler::~Sampler() {
  stop_ = true;
  // The sender's last message waits for the window thread, or times out.
  while (!done_) {
    MSG message;
    // Peeking delivers messages sent from other threads, which frees the sender, while PM_NOREMOVE
    // leaves posted ones in the queue. Joining at once would block this thread until the sender's
    // message timed out.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(1);
  }
  sender_.join();
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK Sampler::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* sampler = reinterpret_cast<Sampler*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == kSample && sampler != nullptr && !sampler->stop_) {
    sampler->sample_();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
