/*
 * Finds Rubber Band's command-line tool by walking the PATH entries and runs it as a child
 * process, timing the run with a steady clock. The search returns the first executable match and
 * nothing when there is none. The run builds the argument list as owned strings, points a
 * null-terminated char* vector into them, sends the child's output to /dev/null, waits for the
 * child, and returns the elapsed seconds only when it exits normally with status zero.
 */
#include "bench/rubberband_tool.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <vector>

// Passed to posix_spawn so that the tool inherits this process's environment.
extern char** environ;

namespace mokan::bench {

std::optional<std::string> FindRubberBandTool()
{
  const char* path = std::getenv("PATH");
  // An unset PATH is read as an empty string, so the loop finds nothing and the search returns
  // nothing.
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
  {
    // Empty entries, as in "a::b", are skipped rather than searched as a folder.
    if (folder.empty())
      continue;
    const std::string candidate = folder + "/rubberband";
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::optional<double> RunRubberBandTool(const std::string& tool, const std::string& inPath,
                                        const std::string& outPath, double ratio, bool shortWindow)
{
  char ratioText[64];
  // Seventeen significant digits let a double round-trip through text, so the tool gets the exact
  // ratio.
  std::snprintf(ratioText, sizeof ratioText, "%.17g", ratio);
  std::vector<std::string> args = {tool, "-3", "-q", "--ignore-clipping", "-t", ratioText};
  if (shortWindow)
    args.push_back("--window-short");
  args.push_back(inPath);
  args.push_back(outPath);
  std::vector<char*> argv;
  // argv points into the strings held by args, so args must stay alive and unchanged until
  // posix_spawn returns.
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The tool's messages would mix with the benchmark's table.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The clock starts before the spawn, so process start-up counts in the returned time.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return std::nullopt;
  int status = 0;
  // A child killed by a signal, or one that exits with a nonzero status, gives no time.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace mokan::bench
