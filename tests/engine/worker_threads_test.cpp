/*
 * Tests mokan::WorkerThreads. JoinAll must block until every started worker has returned, and
 * workers that finish, whether normally or by throwing, drop out of ActiveCount without any join
 * call.
 */
#include "engine/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>

namespace {

TEST(WorkerThreads, JoinAllWaitsForEveryWorkerToExit)
{
  std::atomic<bool> release{false};
  std::atomic<int> finished{0};
  mokan::WorkerThreads workers;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(workers.Start([&] {
      while (!release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finished.fetch_add(1);
    }));
  EXPECT_EQ(workers.ActiveCount(), 3);

  // Releases the workers only after a delay, so a JoinAll that returned without waiting would see
  // fewer than 3 finished.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.store(true);
  });
  workers.JoinAll();
  EXPECT_EQ(finished.load(), 3) << "JoinAll returned before its workers finished";
  EXPECT_EQ(workers.ActiveCount(), 0);
  releaser.join();
}

TEST(WorkerThreads, FinishedWorkersAreReapedAndFailuresStayInside)
{
  mokan::WorkerThreads workers;
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(workers.Start([i] {
      // Odd-numbered workers throw, and the test process survives only if the exception stays
      // inside the worker.
      if (i % 2)
        throw std::runtime_error("worker failure");
    }));
  // Exited threads leave the list without a join call of the owner's.
  for (int tries = 0; tries < 5000 && workers.ActiveCount() > 0; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(workers.ActiveCount(), 0);
}

} // namespace
