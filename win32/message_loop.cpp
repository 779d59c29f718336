/*
 * Pumps the thread's messages, offering each to the router before it is translated and dispatched.
 * The nested pump and the main loop share quitPending and quitCode, so a WM_QUIT met inside a
 * handler still ends RunMessageLoop once that handler returns.
 */
#include "message_loop.h"

namespace {

KeyboardRouter router = nullptr;
bool quitPending = false;
int quitCode = 0;

void Dispatch(const MSG& message) {
  if (router != nullptr && router(message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

}  // namespace

void SetKeyboardRouter(KeyboardRouter keyboardRouter) { router = keyboardRouter; }

int RunMessageLoop() {
  MSG message;
  while (!quitPending) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) return got == 0 ? static_cast<int>(message.wParam) : 1;
    Dispatch(message);
  }
  quitPending = false;
  return quitCode;
}

void ProcessPendingMessages() {
  MSG message;
  while (!quitPending && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PeekMessageA has already removed the WM_QUIT, so GetMessageA would not return it again;
      // the flag carries it instead.
      quitPending = true;
      quitCode = static_cast<int>(message.wParam);
      return;
    }
    Dispatch(message);
  }
}

bool QuitPending() { return quitPending; }

void DiscardPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  quitPending = false;
  quitCode = 0;
}
