/*
 * Runs two jobs, the second on a helper thread when one starts, else both in turn on the calling
 * thread; each job's exception is caught where it runs and rethrown after the join.
 */
#include "engine/parallel_pair.h"

#include <exception>
#include <system_error>
#include <utility>

namespace mokan {

namespace {

std::thread StartStdThread(std::function<void()> work)
{
  return std::thread(std::move(work));
}

} // namespace

void RunPair(const std::function<void()>& first, const std::function<void()>& second, unsigned cores,
             ThreadStarter startThread)
{
  if (cores <= 1)
  {
    first();
    second();
    return;
  }

  std::exception_ptr secondFailure;
  std::thread helper;
  try
  {
    helper = (startThread != nullptr ? startThread : &StartStdThread)([&second, &secondFailure] {
      try
      {
        second();
      }
      catch (...)
      {
        secondFailure = std::current_exception();
      }
    });
  }
  catch (const std::system_error&)
  {
    // No thread to be had (the process's limit, or no memory for a stack):
    // the calling thread does both.
    first();
    second();
    return;
  }

  std::exception_ptr firstFailure;
  try
  {
    first();
  }
  catch (...)
  {
    firstFailure = std::current_exception();
  }
  // Joins before rethrowing, since the helper holds second and secondFailure by reference; when
  // both threw, first's exception is the one passed on.
  helper.join();
  if (firstFailure)
    std::rethrow_exception(firstFailure);
  if (secondFailure)
    std::rethrow_exception(secondFailure);
}

} // namespace mokan
