// The start button's click: starts a run, or asks the run in progress to stop.
#pragma once

#include <cstdint>
#include <string>

#include "run_window.h"

enum class ClickOutcome {
  StopRequested,   // the caption read "Dur": the stop lines were appended
  CommentRefused,  // the comment cannot be written; nothing was touched
  RunFinished,     // the run ended with its summary (stopped or not)
  RunFailed,       // an EInOutError ended the run; no summary
};

struct ClickResult {
  ClickOutcome outcome = ClickOutcome::RunFinished;
  std::string message;            // the refusal or the error's message, native text
  std::int32_t zipFileCount = 0;  // ZIP-named files found by the walk
  std::int32_t failureCount = 0;  // ZIP-named files that did not receive the comment,
                                  // and folders that could not be listed
  bool stopped = false;           // a stop was requested during the run
};

// The whole behaviour of a click on Button4, whatever the window.
ClickResult Button4Click(RunWindow& window);
