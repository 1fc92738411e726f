/*
 * Counts the expectations of one named check and prints each failure as it is seen. ExpectEq and
 * ExpectNear format a message only on a miss and pass through Expect, so each is counted once;
 * Finish prints the totals and maps them to an exit code.
 */
#include "check_report.h"

#include <cstdio>

namespace vst3host {

CheckReport::CheckReport(std::string name) : mName(std::move(name)) {}

bool CheckReport::Expect(bool ok, const std::string& what)
{
  ++mExpectations;
  if (!ok)
  {
    ++mFailures;
    std::printf("FAILED  %s: %s\n", mName.c_str(), what.c_str());
    std::fflush(stdout);
  }
  return ok;
}

bool CheckReport::ExpectNear(double actual, double expected, double tolerance, const std::string& what)
{
  // A NaN on either side makes this test false, so it is reported as a failure.
  if (std::fabs(actual - expected) <= tolerance)
    return Expect(true, what);
  std::ostringstream text;
  text << what << ": got " << actual << ", expected " << expected << " (within " << tolerance << ")";
  return Expect(false, text.str());
}

void CheckReport::Note(const std::string& text)
{
  std::printf("        %s: %s\n", mName.c_str(), text.c_str());
  std::fflush(stdout);
}

int CheckReport::Finish() const
{
  std::printf("%s  %s: %d expectations, %d failed\n", mFailures == 0 ? "PASSED" : "FAILED", mName.c_str(),
              mExpectations, mFailures);
  return mFailures == 0 ? kExitOk : kExitCheckFailed;
}

} // namespace vst3host
