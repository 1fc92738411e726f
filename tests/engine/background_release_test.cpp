// Large buffers let go of in the background are freed on another thread, and
// every one of them is freed.
#include "engine/background_release.h"
#include "tests/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(BackgroundRelease, TheLastReferenceIsDroppedOnAnotherThreadAndEveryObjectIsFreed)
{
  constexpr int kObjects = 50;
  std::atomic<int> freed{0};
  std::atomic<int> freedHere{0};
  const std::thread::id caller = std::this_thread::get_id();
  for (int i = 0; i < kObjects; ++i)
  {
    std::shared_ptr<const void> object(new int(i), [&](const void* p) {
      ++freed;
      if (std::this_thread::get_id() == caller)
        ++freedHere;
      delete static_cast<const int*>(p);
    });
    mokan::ReleaseInBackground(std::move(object));
  }
  EXPECT_TRUE(mokan::test::WaitUntil([&] { return freed.load() == kObjects; }));
  EXPECT_EQ(freedHere.load(), 0);

  // An object someone else still holds is only let go of.
  std::atomic<bool> gone{false};
  auto kept = std::shared_ptr<int>(new int(1), [&](int* p) {
    gone = true;
    delete p;
  });
  mokan::ReleaseInBackground(kept);
  EXPECT_TRUE(mokan::test::WaitUntil([&] { return kept.use_count() == 1; }));
  EXPECT_FALSE(gone.load());
}

TEST(BackgroundRelease, ABufferIsLeftEmptyWithoutMemory)
{
  std::vector<float> buffer(1 << 20, 1.0f);
  mokan::ReleaseInBackground(buffer);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.capacity(), 0u);
}

} // namespace
