// The window is served while a sync runs on the second thread.
#include "sync_serving_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <new>

#include "batch_run.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_lines.h"

// The job stands for a sync that the disk holds until the window has been
// served three times; during the second a click on "Dur" arrives.
TEST(RunWhileServingWindow, AClickOnDurDuringAHeldSyncIsHandledBeforeTheSyncEnds) {
  RecordingWindow window;
  window.caption = "Dur";
  StopRequested = false;
  std::promise<void> release;
  std::atomic<bool> jobEnded{false};
  bool stopSeenDuringJob = false;
  window.onProcess = [&](RecordingWindow& w) {
    if (w.processings == 2) {
      Button4Click(w);
      stopSeenDuringJob = StopRequested && !jobEnded;
    }
    if (w.processings == 3) release.set_value();
  };
  const platform::ErrorCode code = RunWhileServingWindow(window, [&] {
    release.get_future().wait();
    jobEnded = true;
    return platform::kErrorDevice;
  });
  EXPECT_EQ(code, platform::kErrorDevice);
  EXPECT_TRUE(stopSeenDuringJob);
  EXPECT_EQ(window.report, StopLines());
  EXPECT_GE(window.processings, 3);
  StopRequested = false;
}

TEST(RunWhileServingWindow, AJobThatEndsAtOnceIsStillServedOnceAndItsFailureLeavesFromHere) {
  RecordingWindow window;
  EXPECT_EQ(RunWhileServingWindow(window, [] { return platform::kErrorSuccess; }),
            platform::kErrorSuccess);
  EXPECT_GE(window.processings, 1);
  EXPECT_THROW(
      RunWhileServingWindow(window, []() -> platform::ErrorCode { throw std::bad_alloc(); }),
      std::bad_alloc);
}
