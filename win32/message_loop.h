// The program's message loop and the processing of pending messages from
// inside a handler (the run's, after every block it copies).
#pragma once

#include <windows.h>

// Dispatches messages until WM_QUIT; returns its exit code.
int RunMessageLoop();

// Dispatches every message that is waiting, then returns. A WM_QUIT met here
// is kept for RunMessageLoop, which then ends.
void ProcessPendingMessages();

// Hands a message to the windows' own keyboard handling (the Tab key's walk
// through the focus order) before it is dispatched; true when it was used.
using KeyboardRouter = bool (*)(const MSG& message);
void SetKeyboardRouter(KeyboardRouter router);

// Whether a WM_QUIT has been met by ProcessPendingMessages and not yet acted on.
bool QuitPending();
// Forgets a kept WM_QUIT and drops every waiting message: tests begin and end
// with an empty queue.
void DiscardPendingMessages();
