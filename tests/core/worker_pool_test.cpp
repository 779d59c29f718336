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

// A pool whose first thread is held busy until the test lets it go.
class WorkerPoolTest : public ::testing::Test {
 protected:
  void HoldAThread(WorkerPool& pool) {
    pool.Run([&] {
      busy.Raise();
      release.WaitFor(kPatience);
    });
    ASSERT_TRUE(busy.WaitFor(kPatience));
  }

  Signal busy, release, ran;
};

TEST_F(WorkerPoolTest, AJobBehindABusyThreadRunsBesideItOnceHurried) {
  WorkerPool pool(2, WorkerPool::Waking::WhenBehind);
  HoldAThread(pool);
  pool.Run([&] { ran.Raise(); });
  pool.Hurry();

  EXPECT_TRUE(ran.WaitFor(kPatience)) << "the job waited for the busy thread";
  release.Raise();
}

TEST_F(WorkerPoolTest, AJobGivenWhileEveryThreadIsBusyRunsOnceOneComesFree) {
  WorkerPool pool(1, WorkerPool::Waking::WhenBehind);
  HoldAThread(pool);
  pool.Run([&] { ran.Raise(); });
  release.Raise();

  EXPECT_TRUE(ran.WaitFor(kPatience)) << "the job stayed in the queue";
}

}  // namespace
