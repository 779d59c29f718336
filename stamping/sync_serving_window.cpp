/*
 * Runs a job on a worker thread while the calling thread alternates between processing window
 * messages and a short wait for the job's end. The two threads meet in a JobOutcome on the
 * caller's stack, which carries the code or the exception across; the worker is joined before the
 * result is read. A thread-local flag marks the stretches spent in the window's messages.
 */
#include "sync_serving_window.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

void NameThisThread() {
#ifdef __linux__
  // Linux takes at most 15 characters here; this name has 12.
  pthread_setname_np(pthread_self(), kSyncThreadName);
#endif
}

namespace {

class JobOutcome {
 public:
  void Finish(platform::ErrorCode code, std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    code_ = code;
    failure_ = std::move(failure);
    done_ = true;
    ended_.notify_one();
  }

  // Waits up to one interval; true once the job has ended.
  bool WaitOnce() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers a job that ended before the wait began and wakeups without cause.
    return ended_.wait_for(lock, kWindowServingInterval, [this] { return done_; });
  }

  platform::ErrorCode Result() const {
    // Needs no lock, since it is called only after the worker has been joined.
    if (failure_) std::rethrow_exception(failure_);
    return code_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  platform::ErrorCode code_ = platform::kErrorSuccess;
  std::exception_ptr failure_;
};

// Per thread, so the job's own thread reads false while the window's thread reads true.
thread_local bool servingBesideJob = false;

}  // namespace

void ServeWindowBesideWork(RunWindow& window) {
  struct Marked {
    Marked() { servingBesideJob = true; }
    // The destructor clears the flag even when a handler throws.
    ~Marked() { servingBesideJob = false; }
  } marked;
  window.ProcessPendingMessages();
}

namespace {

void RunJob(const std::function<platform::ErrorCode()>& job, JobOutcome& outcome) {
  NameThisThread();
  try {
    outcome.Finish(job(), nullptr);
  } catch (...) {
    // An exception leaving a thread's function would end the program, so it is stored for Result
    // to rethrow.
    outcome.Finish(platform::kErrorSuccess, std::current_exception());
  }
}

}  // namespace

platform::ErrorCode RunWhileServingWindow(RunWindow& window,
                                          const std::function<platform::ErrorCode()>& job) {
  JobOutcome outcome;
  std::thread worker;
  try {
    // Both go by reference; they outlive the worker because of the join below.
    worker = std::thread(RunJob, std::cref(job), std::ref(outcome));
  } catch (const std::system_error&) {
    // No thread to be had: the job runs here, the window waits for it.
    ServeWindowBesideWork(window);
    return job();
  }
  bool ended = false;
  while (!ended) {
    ServeWindowBesideWork(window);
    ended = outcome.WaitOnce();
  }
  worker.join();
  return outcome.Result();
}

bool WindowServedBesideJob() { return servingBesideJob; }
