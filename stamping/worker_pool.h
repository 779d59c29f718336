// WorkerPool: threads that live as long as the pool and run the jobs they
// are given, in the order given, as threads come free. A thread is started
// only when a job finds none idle, up to a given number.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  explicit WorkerPool(unsigned mostThreads) : mostThreads_(mostThreads) {}
  // Runs every job given before and then ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // A job must not throw. With no thread to be had at all, the job runs at
  // once on the caller's thread.
  void Run(std::function<void()> job);

 private:
  void Serve();
  bool StartThread();  // under mutex_

  const unsigned mostThreads_;
  std::mutex mutex_;
  std::condition_variable jobsCame_;
  std::deque<std::function<void()>> jobs_;
  unsigned idle_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
