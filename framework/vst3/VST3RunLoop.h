// Timers and file-descriptor watches on a Linux VST3 host's run loop
// (Steinberg::Linux::IRunLoop). The callbacks run on the host's UI thread.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <functional>

namespace iplug::vst3 {

using Steinberg::Linux::IRunLoop;

// A repeating timer. Stop it (or let the destructor do so) before the run
// loop goes away.
class RunLoopTimer final : public Steinberg::FObject, public Steinberg::Linux::ITimerHandler
{
public:
  explicit RunLoopTimer(std::function<void()> callback) : mCallback(std::move(callback)) {}
  ~RunLoopTimer() override { Stop(); }

  // Registers with runLoop every intervalMs; a running timer is stopped
  // first. False when the run loop refuses it.
  bool Start(IRunLoop* runLoop, int intervalMs);
  void Stop();
  bool IsRunning() const { return mRunLoop != nullptr; }
  IRunLoop* GetRunLoop() const { return mRunLoop; }

  void PLUGIN_API onTimer() override { mCallback(); }

  OBJ_METHODS(RunLoopTimer, FObject)
  DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::ITimerHandler)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)

private:
  std::function<void()> mCallback;
  IRunLoop* mRunLoop = nullptr; // referenced while registered
};

// Runs a callback whenever a file descriptor is readable.
class RunLoopFdWatch final : public Steinberg::FObject, public Steinberg::Linux::IEventHandler
{
public:
  explicit RunLoopFdWatch(std::function<void()> callback) : mCallback(std::move(callback)) {}
  ~RunLoopFdWatch() override { Stop(); }

  bool Start(IRunLoop* runLoop, int fd);
  void Stop();

  void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override { mCallback(); }

  OBJ_METHODS(RunLoopFdWatch, FObject)
  DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::IEventHandler)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)

private:
  std::function<void()> mCallback;
  IRunLoop* mRunLoop = nullptr;
};

// The run loop an object offers (a host context, a plug frame), or null.
// The result carries a reference the caller releases.
IRunLoop* QueryRunLoop(Steinberg::FUnknown* object);

} // namespace iplug::vst3
