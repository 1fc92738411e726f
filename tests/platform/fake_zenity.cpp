/*
 * Builds a fake zenity in a temporary folder and reads back how it was called. The constructor
 * writes the reply list to a replies file and writes a shell script beside it. On each run the
 * script appends its arguments to calls.log with a '----' line after them, and bumps a call
 * counter kept in the count file. Call n is answered with line n of the replies. Calls parses
 * calls.log back into one argument list per call, so it can be read after any number of runs.
 */
#include "tests/platform/fake_zenity.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace mokan::test {

FakeZenity::FakeZenity(const std::vector<std::string>& replies)
{
  mProgram = mFolder.file("zenity");
  // One reply per line, so the script's sed picks line n for call n; with an empty list every call
  // finds no line and exits 1.
  std::ofstream(mFolder.file("replies")) << [&] {
    std::string all;
    for (const std::string& reply : replies)
      all += reply + "\n";
    return all;
  }();
  std::ofstream script(mProgram);
  // Exit code is the text before the first space and output the rest: "0 /x/Kick.wav" prints
  // /x/Kick.wav and exits 0, "1 -" prints nothing and exits 1.
  script << "#!/bin/sh\n"
            "dir=$(dirname \"$0\")\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$dir/calls.log\"\n"
            "printf '%s\\n' '----' >> \"$dir/calls.log\"\n"
            "n=$(cat \"$dir/count\" 2>/dev/null || echo 0); n=$((n+1)); echo $n > \"$dir/count\"\n"
            "line=$(sed -n \"${n}p\" \"$dir/replies\")\n"
            "code=${line%% *}; out=${line#* }\n"
            "[ -z \"$line\" ] && exit 1\n"
            "[ \"$out\" != \"-\" ] && printf '%s\\n' \"$out\"\n"
            "exit $code\n";
  // Closing flushes the script to disk before chmod and before any run of it.
  script.close();
  chmod(mProgram.c_str(), 0755);
}

std::vector<std::vector<std::string>> FakeZenity::Calls() const
{
  std::vector<std::vector<std::string>> calls;
  std::ifstream log(mFolder.file("calls.log"));
  std::vector<std::string> current;
  for (std::string line; std::getline(log, line);)
  {
    // Each separator closes one call, so a call with no arguments still yields an empty list;
    // lines after the last separator are not returned.
    if (line == "----")
    {
      calls.push_back(current);
      current.clear();
    }
    else
      current.push_back(line);
  }
  return calls;
}

} // namespace mokan::test
