#pragma once
// Helper programs (zenity, xdg-open) started with an argument vector through posix_spawn: no shell
// ever sees the arguments, so a file name or URL cannot be taken as a command.

#include <sys/types.h>

#include <memory>

#include <optional>
#include <string>
#include <vector>

namespace iplug::igraphics {

// A running helper whose standard output is collected. Poll it from the main loop; it never blocks.
class ChildProcess
{
public:
  // Starts argv[0], looked up in PATH, with its standard output connected to a pipe (standard input
  // is /dev/null, standard error is inherited). Null when the program cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv);
  ~ChildProcess(); // ends a helper still running (SIGTERM) and reaps it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads what is available and checks whether the helper has ended. True once it has ended and
  // its output is complete.
  bool Poll();
  bool Finished() const { return mFinished; }
  // The exit code once finished; nothing when the helper was killed by a signal or its status
  // could not be had (a host that ignores SIGCHLD reaps children itself).
  std::optional<int> ExitCode() const { return mExitCode; }
  const std::string& Output() const { return mOutput; }
  pid_t Pid() const { return mPid; }

private:
  ChildProcess(pid_t pid, int outputFd) : mPid(pid), mOutputFd(outputFd) {}

  pid_t mPid;
  int mOutputFd;
  bool mOutputClosed = false;
  bool mExited = false;
  bool mFinished = false;
  std::optional<int> mExitCode;
  std::string mOutput;
};

// Starts a helper that nobody waits for (xdg-open). Its exit is collected later by
// ReapDetachedChildren so that it does not stay behind as a zombie. False when it cannot start.
bool StartDetached(const std::vector<std::string>& argv);
// Collects the helpers started by StartDetached that have ended; called from the window's timers.
void ReapDetachedChildren();
// How many of them have not been collected yet.
int NDetachedChildren();

} // namespace iplug::igraphics
