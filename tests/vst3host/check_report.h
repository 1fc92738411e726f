// Collects the expectations of one host check and prints each failure, so a
// check reports everything that is wrong in one run.
#pragma once

#include <cmath>
#include <sstream>
#include <string>

namespace vst3host {

// Exit codes of the host program.
enum ExitCode
{
  kExitOk = 0,
  kExitUsage = 1,
  kExitLoadFailed = 2,
  kExitCheckFailed = 3
};

class CheckReport
{
public:
  explicit CheckReport(std::string name);

  // Records a failure when ok is false; returns ok.
  bool Expect(bool ok, const std::string& what);

  template <typename A, typename B>
  bool ExpectEq(const A& actual, const B& expected, const std::string& what)
  {
    if (actual == expected)
      return Expect(true, what);
    std::ostringstream text;
    text.precision(17);
    text << what << ": got [" << actual << "], expected [" << expected << "]";
    return Expect(false, text.str());
  }

  bool ExpectNear(double actual, double expected, double tolerance, const std::string& what);

  // A line of information (values seen), printed as it comes.
  void Note(const std::string& text);

  // Prints the summary and returns kExitOk or kExitCheckFailed.
  int Finish() const;

  int Failures() const { return mFailures; }

private:
  std::string mName;
  int mExpectations = 0;
  int mFailures = 0;
};

} // namespace vst3host
