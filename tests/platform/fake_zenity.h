#pragma once
// A stand-in for zenity in a temporary folder: it records the arguments of every call and answers
// each call with the next line of a reply list ("<exit code> <printed line>", "-" prints nothing).

#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

namespace mokan::test {

class FakeZenity
{
public:
  explicit FakeZenity(const std::vector<std::string>& replies);

  const std::string& Program() const { return mProgram; }
  const TempDir& Folder() const { return mFolder; }
  // The arguments of each call so far, without the program name.
  std::vector<std::vector<std::string>> Calls() const;

private:
  TempDir mFolder;
  std::string mProgram;
};

} // namespace mokan::test
