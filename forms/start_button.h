// What a main window does with a click on its start button and with a
// request to close, whatever its toolkit: the click goes to the core, and a
// close asked for while a run goes on waits for the end of the run.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "run_window.h"

namespace forms {

// What the window tells the user after a click.
enum class ClickMessage { None, Plain, Error };

struct StartButtonReaction {
  ClickMessage message = ClickMessage::None;
  std::string text;    // the message, native text
  bool close = false;  // a close was asked for during the run: the window closes now
};

class StartButton {
 public:
  // `doubleClickTime` gives the system's double-click time at the moment of
  // a click.
  explicit StartButton(std::function<std::chrono::milliseconds()> doubleClickTime);

  // Button4Click through the core. An error that escapes it ends the run as
  // an I/O error does. Clicks nest: "Dur" is clicked during the run.
  // Once a run has been stopped, a click that would start the next one is
  // ignored while it comes within the double-click time of the stopping
  // click: the second half of a double click on "Dur" lands on "Başla".
  StartButtonReaction Click(RunWindow& window);
  // A request to close the window: true when it may close now; false during
  // a run, whose end then answers with `close`.
  bool MayClose();
  // A click is being handled: a run goes on.
  bool RunInProgress() const { return clickDepth_ > 0; }

 private:
  using Clock = std::chrono::steady_clock;

  bool TooSoonAfterStop(Clock::time_point now) const;

  std::function<std::chrono::milliseconds()> doubleClickTime_;
  std::optional<Clock::time_point> lastStop_;  // when "Dur" was last clicked
  int clickDepth_ = 0;                         // clicks in progress, nested ones included
  bool closeRequested_ = false;                // the window was asked to close during a run
};

}  // namespace forms
