/*
 * Starts helper programs with posix_spawnp and follows them without blocking. Start gives the
 * child's standard output a close-on-exec, non-blocking pipe; Poll drains that pipe and checks for
 * exit with WNOHANG, and reports finished only once the pipe has reached its end and the child has
 * been reaped. The destructor sends SIGTERM and waits for a child not yet reaped. Detached
 * children live in one function-local static list, which each StartDetached call first prunes of
 * ended ones.
 */
#include "framework/platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

extern char** environ;

namespace iplug::igraphics {
namespace {

// The pointers point into argv's strings, so they stay valid only while argv is alive and
// unchanged; the trailing null ends the list as exec requires.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv)
{
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv)
    pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns argv with standard input from /dev/null and standard output to outputFd (-1: inherited).
pid_t Spawn(const std::vector<std::string>& argv, int outputFd, int closeInChild)
{
  if (argv.empty() || argv.front().empty())
    return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // dup2 gives standard output a copy without close-on-exec, so the pipe's write end outlives exec
  // only as fd 1.
  if (outputFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  if (closeInChild >= 0)
    posix_spawn_file_actions_addclose(&actions, closeInChild);

  // The helper starts with default signal handling, whatever the host process has set up.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGCHLD);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> pointers = ArgumentPointers(argv);
  pid_t pid = -1;
  // posix_spawnp searches PATH for pointers[0] and returns an error number instead of setting
  // errno.
  const int result = posix_spawnp(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
}

std::vector<pid_t>& DetachedChildren()
{
  static std::vector<pid_t> children;
  return children;
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv)
{
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return nullptr;
  const pid_t pid = Spawn(argv, pipeFds[1], pipeFds[0]);
  // The parent drops its write end at once; otherwise the read end would never see end of file,
  // and Poll would never finish.
  close(pipeFds[1]);
  if (pid < 0)
  {
    close(pipeFds[0]);
    return nullptr;
  }
  // Non-blocking, so Poll's read returns EAGAIN instead of waiting for output.
  fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pipeFds[0]));
}

ChildProcess::~ChildProcess()
{
  if (!mExited)
  {
    kill(mPid, SIGTERM);
    int status = 0;
    // Retries only when a signal interrupts the wait; any other failure ends the loop.
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR)
    {
    }
  }
  if (!mOutputClosed)
    close(mOutputFd);
}

bool ChildProcess::Poll()
{
  if (mFinished)
    return true;
  // Reads until EAGAIN; end of file or any other error except EINTR closes the pipe, and EINTR
  // reads again.
  while (!mOutputClosed)
  {
    char buffer[4096];
    const ssize_t count = read(mOutputFd, buffer, sizeof(buffer));
    if (count > 0)
      mOutput.append(buffer, static_cast<std::size_t>(count));
    else if (count == 0 || (errno != EINTR && errno != EAGAIN))
    {
      close(mOutputFd);
      mOutputClosed = true;
    }
    else if (errno == EAGAIN)
      break;
  }
  if (!mExited)
  {
    int status = 0;
    // WNOHANG returns 0 while the child is still running.
    const pid_t result = waitpid(mPid, &status, WNOHANG);
    if (result == mPid)
    {
      mExited = true;
      if (WIFEXITED(status))
        mExitCode = WEXITSTATUS(status);
    }
    else if (result < 0 && errno == ECHILD)
      mExited = true; // reaped by someone else; the status is lost
  }
  mFinished = mExited && mOutputClosed;
  return mFinished;
}

bool StartDetached(const std::vector<std::string>& argv)
{
  // Pruning first keeps the list from growing with every helper started.
  ReapDetachedChildren();
  const pid_t pid = Spawn(argv, -1, -1);
  if (pid < 0)
    return false;
  DetachedChildren().push_back(pid);
  return true;
}

void ReapDetachedChildren()
{
  auto& children = DetachedChildren();
  children.erase(std::remove_if(children.begin(), children.end(),
                                [](pid_t pid) {
                                  int status = 0;
                                  const pid_t result = waitpid(pid, &status, WNOHANG);
                                  // A pid is dropped when it was reaped now or no longer exists as
                                  // a child.
                                  return result == pid || (result < 0 && errno == ECHILD);
                                }),
                 children.end());
}

int NDetachedChildren() { return static_cast<int>(DetachedChildren().size()); }

} // namespace iplug::igraphics
