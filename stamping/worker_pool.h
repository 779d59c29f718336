// WorkerPool: a fixed set of threads that lives as long as the pool and runs
// the jobs it is given, in the order given, as threads come free.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  // Starts up to `threads` threads; as many as the system grants. With none
  // granted, Run calls each job at once on the caller's thread.
  explicit WorkerPool(unsigned threads);
  // Runs every job given before and then ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // A job must not throw.
  void Run(std::function<void()> job);

 private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable jobsCame_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
