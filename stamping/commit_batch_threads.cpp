// The threads of a CommitBatch: the window's own steps, which serve the
// window while they wait, and the committing threads' steps, which never
// touch it.
#include <algorithm>
#include <utility>

#include "commit_batch_parts.h"
#include "sync_serving_window.h"
#include "worker_pool.h"

void WaitUntilEnded(CommitBatch::Pending& pending) {
  std::unique_lock<std::mutex> lock(pending.mutex);
  pending.ended.wait(lock, [&] { return pending.left == 0; });
}

void EndCall(CommitBatch::Pending& pending, std::exception_ptr failure) {
  std::lock_guard<std::mutex> lock(pending.mutex);
  pending.failure = std::move(failure);
  pending.left = 0;
  pending.ended.notify_all();
}

// Each of up to kSyncThreads calls takes the next index until none is left.
void CommitBatch::Start(WorkerPool& pool, Pending& pending, std::size_t count,
                        std::function<void(std::size_t)> work) {
  const std::size_t calls = std::min<std::size_t>(count, kSyncThreads);
  pending.left = calls;
  pending.next = 0;
  pending.count = count;
  auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(work));
  for (std::size_t c = 0; c < calls; ++c) {
    pool.Run([&pending, shared] {
      std::exception_ptr failure;
      try {
        for (std::size_t i = pending.next++; i < pending.count; i = pending.next++) (*shared)(i);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(pending.mutex);
      if (failure) pending.failure = failure;
      if (--pending.left == 0) pending.ended.notify_all();
    });
  }
}

WorkerPool& CommitBatch::Pool() {
  if (!pool_) pool_ = std::make_unique<WorkerPool>(kSyncThreads);
  return *pool_;
}

void CommitBatch::ServeUntilEnded(Pending& pending) {
  for (;;) {
    ServeWindowBesideWork(window_);
    std::unique_lock<std::mutex> lock(pending.mutex);
    if (pending.ended.wait_for(lock, kWindowServingInterval, [&] { return pending.left == 0; })) {
      break;
    }
  }
  if (pending.failure) std::rethrow_exception(pending.failure);
}

bool CommitBatch::Ended(Pending& pending) {
  std::lock_guard<std::mutex> lock(pending.mutex);
  return pending.left == 0;
}

void CommitBatch::Together(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  Pending pending;
  Start(Pool(), pending, count, work);
  ServeUntilEnded(pending);
}

// On the committing thread, with threads of its own: the calls never wait
// behind the next batch's fills, and nothing of the window is touched.
void CommitBatch::Unserved(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  if (count == 1) {  // such as the names taken in order: on the committing thread itself
    work(0);
    return;
  }
  Pending pending;
  Start(*commitPool_, pending, count, work);
  WaitUntilEnded(pending);
  if (pending.failure) std::rethrow_exception(pending.failure);
}
