/*
 * Passes start button clicks to Button4Click and turns the outcome into a message or a close.
 * clickDepth_ links the two entry points: while it is above 0, MayClose only notes the request,
 * and the outermost Click answers it.
 */
#include "start_button.h"

#include <exception>
#include <utility>

#include "batch_run.h"

namespace forms {

StartButton::StartButton(std::function<std::chrono::milliseconds()> doubleClickTime)
    : doubleClickTime_(std::move(doubleClickTime)) {}

// With a double-click time of 500 ms, a click 200 ms after the stop is dropped; with an empty
// doubleClickTime_ none is.
bool StartButton::TooSoonAfterStop(Clock::time_point now) const {
  return clickDepth_ == 0 && lastStop_.has_value() && doubleClickTime_ &&
         now - *lastStop_ < doubleClickTime_();
}

StartButtonReaction StartButton::Click(RunWindow& window) {
  const Clock::time_point now = Clock::now();
  if (TooSoonAfterStop(now)) return {};

  ClickResult result;
  ++clickDepth_;
  try {
    result = ::Button4Click(window);
  } catch (const std::exception& error) {
    result.outcome = ClickOutcome::RunFailed;
    result.message = error.what();
  }
  --clickDepth_;

  StartButtonReaction reaction;
  if (result.outcome == ClickOutcome::StopRequested) {
    lastStop_ = now;
  } else if (result.outcome == ClickOutcome::CommentRefused) {
    reaction = {ClickMessage::Plain, result.message};
  } else if (result.outcome == ClickOutcome::RunFailed) {
    reaction = {ClickMessage::Error, result.message};
  }
  // A nested click still sees a depth of 1 here and leaves the close to the outer one.
  if (clickDepth_ == 0 && closeRequested_) {
    closeRequested_ = false;
    reaction.close = true;
  }
  return reaction;
}

bool StartButton::MayClose() {
  if (clickDepth_ == 0) return true;
  closeRequested_ = true;
  return false;
}

}  // namespace forms
