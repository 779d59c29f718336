// RunWhileServingWindow: the long waits of a replace (the syncs that make a
// copy durable, the commit) run on a second thread, while the window's
// thread goes on processing the window's pending messages, so that a click
// on "Dur", "Yardım" or the close button is handled during a sync as during
// the copy.
#pragma once

#include <chrono>
#include <functional>

#include "error_numbers.h"
#include "run_window.h"

// How long the window waits at most between two processings while work
// runs beside it: below the time of one block's read and write from a disk.
constexpr std::chrono::microseconds kWindowServingInterval{1000};

// The name of the second thread on Linux, while it runs a job.
constexpr const char* kSyncThreadName = "zelvora-sync";

// Gives the calling thread kSyncThreadName on Linux, so that a look at the
// process shows what it waits for. From the thread itself it takes no file
// to write, and so no call that a fault test counts.
void NameThisThread();

// Runs `job` on a second thread and processes the window's pending messages
// until it has ended, at least once. Returns the job's result; an exception
// of the job leaves from here. The job must touch nothing that a handler of
// the window may touch: it is the file layer's work, never the window's.
platform::ErrorCode RunWhileServingWindow(RunWindow& window,
                                          const std::function<platform::ErrorCode()>& job);

// Whether the calling thread is, at this moment, processing the window's
// messages from inside RunWhileServingWindow (rather than from the copy).
bool WindowServedBesideJob();

// Processes the window's pending messages once, as RunWhileServingWindow
// does while its job runs: for a caller that waits for other threads' work.
void ServeWindowBesideWork(RunWindow& window);
