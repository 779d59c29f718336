// WorkerPool: threads that live as long as the pool and run the jobs they
// are given, in the order given, as threads come free. A thread is started
// only when a job finds none idle, up to a given number.
//
// Waking a sleeping thread costs the giver more than a short job costs the
// thread. A pool of short jobs given in a stream therefore wakes one only
// when the jobs waiting are at least as many as the threads awake, which
// take them as they come free; the giver that is about to wait for a job
// still waiting asks for a thread with Hurry().
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  enum class Waking { ForEachJob, WhenBehind };

  explicit WorkerPool(unsigned mostThreads, Waking waking = Waking::ForEachJob)
      : mostThreads_(mostThreads), waking_(waking) {}
  // Runs every job given before and then ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // A job must not throw. With no thread to be had at all, the job runs at
  // once on the caller's thread.
  void Run(std::function<void()> job);

  // Wakes a sleeping thread for the jobs waiting, if any, or starts one
  // when every thread is busy and there is room for another.
  void Hurry();

 private:
  void Serve();
  bool StartThread();               // under mutex_
  bool AwakeThreadsKeepUp() const;  // under mutex_

  const unsigned mostThreads_;
  const Waking waking_;
  std::mutex mutex_;
  std::condition_variable jobsCame_;
  std::deque<std::function<void()>> jobs_;
  unsigned idle_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
