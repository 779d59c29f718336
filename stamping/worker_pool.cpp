/*
 * Jobs pass through one queue, guarded with the idle count by a single mutex. Run queues a job and
 * decides whether to wake or start a thread; Serve, the loop of each thread, takes jobs from the
 * front and runs them with the mutex released. The destructor raises ending_ and joins, and the
 * threads empty the queue first.
 */
#include "worker_pool.h"

#include <system_error>

#include "sync_serving_window.h"

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  jobsCame_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool WorkerPool::StartThread() {
  try {
    threads_.emplace_back([this] { Serve(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool WorkerPool::AwakeThreadsKeepUp() const {
  const std::size_t awake = threads_.size() - idle_;
  // With 3 threads awake, 2 waiting jobs wake nobody; a third makes the next Run look for another
  // thread.
  return waking_ == Waking::WhenBehind && awake > 0 && jobs_.size() < awake;
}

void WorkerPool::Run(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool keptUp = AwakeThreadsKeepUp();
    // The order matters: a thread is started only when the earlier tests fail, and if that fails
    // too, the job still queues for any existing thread.
    const bool served = keptUp || idle_ > 0 || (threads_.size() < mostThreads_ && StartThread()) ||
                        !threads_.empty();
    if (served) {
      jobs_.push_back(std::move(job));
      if (idle_ > 0 && !keptUp) jobsCame_.notify_one();
      return;
    }
  }
  job();
}

void WorkerPool::Hurry() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.empty()) return;
    if (idle_ == 0) {
      if (threads_.size() < mostThreads_) StartThread();
      return;
    }
  }
  jobsCame_.notify_one();
}

void WorkerPool::Serve() {
  NameThisThread();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    jobsCame_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    --idle_;
    // The wait ends with an empty queue only when the pool is ending.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}
