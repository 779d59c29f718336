// WorkerPool that wakes its threads only when they fall behind: no job is
// left waiting behind a busy thread once the giver asks for it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "worker_pool.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(30);

// A flag that one thread raises and another waits for, a while at most.
class Signal {
 public:
  void Raise() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }
  bool WaitFor(std::chrono::seconds most) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, most, [&] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

TEST(WorkerPoolTest, AJobBehindABusyThreadRunsBesideItOnceHurried) {
  WorkerPool pool(2, WorkerPool::Waking::WhenBehind);
  Signal busy, release, second;
  pool.Run([&] {
    busy.Raise();
    release.WaitFor(kPatience);
  });
  ASSERT_TRUE(busy.WaitFor(kPatience));

  pool.Run([&] { second.Raise(); });
  pool.Hurry();

  EXPECT_TRUE(second.WaitFor(kPatience)) << "the job waited for the busy thread";
  release.Raise();
}

TEST(WorkerPoolTest, AJobGivenWhileEveryThreadIsBusyRunsOnceOneComesFree) {
  WorkerPool pool(1, WorkerPool::Waking::WhenBehind);
  Signal busy, release, second;
  pool.Run([&] {
    busy.Raise();
    release.WaitFor(kPatience);
  });
  ASSERT_TRUE(busy.WaitFor(kPatience));
  pool.Run([&] { second.Raise(); });
  release.Raise();

  EXPECT_TRUE(second.WaitFor(kPatience)) << "the job stayed in the queue";
}

}  // namespace
