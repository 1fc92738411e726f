// Two jobs side by side, and the fallbacks to one thread.
#include "engine/parallel_pair.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

using mokan::RunPair;

// A ThreadStarter that fails the way std::thread's constructor does when no thread can be created,
// by throwing std::system_error, so RunPair's fallback to the calling thread can be forced.
std::thread NoThreadToBeHad(std::function<void()>)
{
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

struct Seen
{
  // A default-constructed id means that job never ran.
  std::thread::id first;
  std::thread::id second;
};

Seen RunBoth(unsigned cores, mokan::ThreadStarter start)
{
  Seen seen;
  RunPair([&seen] { seen.first = std::this_thread::get_id(); },
          [&seen] { seen.second = std::this_thread::get_id(); }, cores, start);
  return seen;
}

TEST(RunPair, TheSecondJobRunsOnAThreadOfItsOwnWithTwoCores)
{
  const Seen seen = RunBoth(2, nullptr);
  EXPECT_EQ(seen.first, std::this_thread::get_id());
  // The first job stays on the caller, while the second ran on some other thread.
  EXPECT_NE(seen.second, std::thread::id{});
  EXPECT_NE(seen.second, std::this_thread::get_id());
}

TEST(RunPair, OneCoreOrNoThreadRunsBothOnTheCallingThread)
{
  struct Case
  {
    const char* name;
    unsigned cores;
    mokan::ThreadStarter start;
  };
  // Zero is what std::thread::hardware_concurrency reports when the count is unknown; like one
  // core, it keeps both jobs on the caller.
  for (const Case& c : {Case{"one core", 1, nullptr}, Case{"core count unknown", 0, nullptr},
                        Case{"no thread to be had", 8, &NoThreadToBeHad}})
  {
    SCOPED_TRACE(c.name);
    const Seen seen = RunBoth(c.cores, c.start);
    EXPECT_EQ(seen.first, std::this_thread::get_id());
    EXPECT_EQ(seen.second, std::this_thread::get_id());
  }
}

// A failure of either job reaches the caller, and only after both finished.
TEST(RunPair, AFailureIsPassedOnOnceBothJobsHaveFinished)
{
  for (const bool secondFails : {false, true})
  {
    SCOPED_TRACE(secondFails ? "second fails" : "first fails");
    bool otherFinished = false;
    const auto failing = [] { throw std::runtime_error("no memory"); };
    const auto finishing = [&otherFinished] { otherFinished = true; };
    if (secondFails)
      EXPECT_THROW(RunPair(finishing, failing, 2), std::runtime_error);
    else
      EXPECT_THROW(RunPair(failing, finishing, 2), std::runtime_error);
    // This is checked after the throw: RunPair must have waited for the other job before passing
    // the failure on, whichever job failed.
    EXPECT_TRUE(otherFinished);
  }
}

} // namespace
