/*
 * Wraps the registration of a timer or a file-descriptor handler with a host IRunLoop, holding a
 * reference to the run loop for as long as the registration lasts.
 */
#include "framework/vst3/VST3RunLoop.h"

namespace iplug::vst3 {

using namespace Steinberg;

bool RunLoopTimer::Start(IRunLoop* runLoop, int intervalMs)
{
  // A restart drops any earlier registration first, so after a failed start the object is
  // registered nowhere.
  Stop();
  if (runLoop == nullptr || runLoop->registerTimer(this, static_cast<Linux::TimerInterval>(intervalMs)) != kResultOk)
    return false;
  runLoop->addRef();
  mRunLoop = runLoop;
  return true;
}

void RunLoopTimer::Stop()
{
  if (mRunLoop == nullptr)
    return;
  mRunLoop->unregisterTimer(this);
  mRunLoop->release();
  mRunLoop = nullptr;
}

bool RunLoopFdWatch::Start(IRunLoop* runLoop, int fd)
{
  Stop();
  if (runLoop == nullptr || fd < 0 || runLoop->registerEventHandler(this, fd) != kResultOk)
    return false;
  runLoop->addRef();
  mRunLoop = runLoop;
  return true;
}

void RunLoopFdWatch::Stop()
{
  if (mRunLoop == nullptr)
    return;
  mRunLoop->unregisterEventHandler(this);
  mRunLoop->release();
  mRunLoop = nullptr;
}

IRunLoop* QueryRunLoop(FUnknown* object)
{
  if (object == nullptr)
    return nullptr;
  IRunLoop* runLoop = nullptr;
  // On success queryInterface hands back a referenced pointer, which the caller must release.
  if (object->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) != kResultOk)
    return nullptr;
  return runLoop;
}

} // namespace iplug::vst3
