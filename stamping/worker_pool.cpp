#include "worker_pool.h"

#include <system_error>
#ifdef __linux__
#include <pthread.h>
#endif

#include "sync_serving_window.h"

WorkerPool::WorkerPool(unsigned threads) {
  try {
    while (threads_.size() < threads) {
      threads_.emplace_back([this] { Serve(); });
#ifdef __linux__
      // A look at the process shows what it waits for.
      pthread_setname_np(threads_.back().native_handle(), kSyncThreadName);
#endif
    }
  } catch (const std::system_error&) {
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  jobsCame_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Run(std::function<void()> job) {
  if (threads_.empty()) {
    job();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  jobsCame_.notify_one();
}

void WorkerPool::Serve() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      jobsCame_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}
