// Host-side objects for driving a VST3 plug-in directly, without a host
// library: events, parameter changes, a host context with a run loop, a
// component handler and a plug frame that record what the plug-in does.
// They live on the stack of a test; reference counts are not used to free them.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstring>
#include <string>
#include <vector>

namespace vst3fakes {

using namespace Steinberg;

// FUnknown for objects that live on the stack.
#define VST3FAKES_UNCOUNTED                               \
  uint32 PLUGIN_API addRef() override { return 1000; }    \
  uint32 PLUGIN_API release() override { return 1000; }

// Compares two interface IDs byte by byte over the whole 16-byte TUID; every queryInterface below
// uses it to decide which interface it hands out.
inline bool SameIID(const TUID a, const TUID b)
{
  return std::memcmp(a, b, sizeof(TUID)) == 0;
}

class EventList final : public Vst::IEventList
{
public:
  // Builds a note-on on bus 0 with noteId -1, the VST3 value for a note without an ID, and appends
  // it; events come back in the order they were added, so offsets added out of order are read out
  // of order.
  void AddNoteOn(int offset, int pitch, float velocity, int channel = 0)
  {
    Vst::Event e{};
    e.busIndex = 0;
    e.sampleOffset = offset;
    e.type = Vst::Event::kNoteOnEvent;
    e.noteOn.channel = static_cast<int16>(channel);
    e.noteOn.pitch = static_cast<int16>(pitch);
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = -1;
    events.push_back(e);
  }
  // Same shape as AddNoteOn; the note-off velocity is never set and stays zero from the
  // value-initialized Event.
  void AddNoteOff(int offset, int pitch, int channel = 0)
  {
    Vst::Event e{};
    e.busIndex = 0;
    e.sampleOffset = offset;
    e.type = Vst::Event::kNoteOffEvent;
    e.noteOff.channel = static_cast<int16>(channel);
    e.noteOff.pitch = static_cast<int16>(pitch);
    e.noteOff.noteId = -1;
    events.push_back(e);
  }

  int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
  // A negative index, or one at or past the count, returns kInvalidArgument and leaves e
  // untouched.
  tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override
  {
    if (index < 0 || index >= getEventCount())
      return kInvalidArgument;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
  }
  // Lets the plug-in append output events to the same list the test filled; nothing is checked.
  tresult PLUGIN_API addEvent(Vst::Event& e) override
  {
    events.push_back(e);
    return kResultOk;
  }
  // Answers only for IEventList and FUnknown, and clears obj otherwise so the caller never reads a
  // stale pointer.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (SameIID(iid, Vst::IEventList::iid) || SameIID(iid, FUnknown::iid))
    {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  VST3FAKES_UNCOUNTED

  std::vector<Vst::Event> events;
};

// One parameter's automation points, kept in the order they were added; nothing sorts them by
// sampleOffset.
class ParamValueQueue final : public Vst::IParamValueQueue
{
public:
  explicit ParamValueQueue(Vst::ParamID paramId) : id(paramId) {}

  Vst::ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
  {
    if (index < 0 || index >= getPointCount())
      return kInvalidArgument;
    sampleOffset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultOk;
  }
  tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override
  {
    // The new point's index is the count before the append, so the third point added gets index 2.
    index = getPointCount();
    points.emplace_back(sampleOffset, value);
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (SameIID(iid, Vst::IParamValueQueue::iid) || SameIID(iid, FUnknown::iid))
    {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  VST3FAKES_UNCOUNTED

  Vst::ParamID id;
  std::vector<std::pair<int32, Vst::ParamValue>> points;
};

// The parameter changes of one process call: one queue per parameter ID, in the order each ID
// first appeared.
class ParameterChanges final : public Vst::IParameterChanges
{
public:
  // Adds a point to the queue of id, making the queue when needed.
  void Add(Vst::ParamID id, int offset, double value)
  {
    int32 index = 0;
    // The index is dropped because tests read the queues directly.
    Queue(id).addPoint(offset, value, index);
  }
  // Finds the queue by a linear search and appends one when no ID matches; the returned reference
  // points into the vector, so appending a later queue can invalidate it.
  ParamValueQueue& Queue(Vst::ParamID id)
  {
    for (auto& queue : queues)
      if (queue.id == id)
        return queue;
    queues.emplace_back(id);
    return queues.back();
  }

  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
  Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    // Returns null rather than an error code for an out-of-range index, because this interface
    // returns a pointer.
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
  }
  // Makes the queue when needed, then scans for its position, so a known ID gets its existing
  // slot, not a new one.
  Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
  {
    Queue(id);
    for (size_t i = 0; i < queues.size(); ++i)
      if (queues[i].id == id)
        index = static_cast<int32>(i);
    return &Queue(id);
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (SameIID(iid, Vst::IParameterChanges::iid) || SameIID(iid, FUnknown::iid))
    {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  VST3FAKES_UNCOUNTED

  std::vector<ParamValueQueue> queues;
};

// A run loop whose timers and descriptors fire only when a test says so.
class RunLoop final : public Linux::IRunLoop
{
public:
  struct Timer
  {
    Linux::ITimerHandler* handler;
    Linux::TimerInterval interval;
  };
  struct Watch
  {
    Linux::IEventHandler* handler;
    Linux::FileDescriptor fd;
  };

  void FireTimers()
  {
    // Calls each timer's handler once, in registration order, from a copy of the list, so a
    // handler that registers or unregisters timers while firing does not disturb the loop.
    const std::vector<Timer> current = timers;
    for (const Timer& timer : current)
      timer.handler->onTimer();
  }
  // As if each watched descriptor had become readable.
  void FireWatches()
  {
    // Works on a copy for the same reason as FireTimers.
    const std::vector<Watch> current = watches;
    for (const Watch& watch : current)
      watch.handler->onFDIsSet(watch.fd);
  }
  // The intervals of the registered timers, in registration order.
  std::vector<Linux::TimerInterval> Intervals() const
  {
    std::vector<Linux::TimerInterval> intervals;
    for (const Timer& timer : timers)
      intervals.push_back(timer.interval);
    return intervals;
  }

  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
  {
    if (handler == nullptr)
      return kInvalidArgument;
    // Duplicates are kept, so the same handler registered twice is fired twice.
    watches.push_back({handler, fd});
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
  {
    // Removes only the first entry with this handler; kInvalidArgument when none matches.
    for (auto it = watches.begin(); it != watches.end(); ++it)
      if (it->handler == handler)
      {
        watches.erase(it);
        return kResultOk;
      }
    return kInvalidArgument;
  }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
  {
    // A zero interval is refused, so Intervals never reports 0.
    if (handler == nullptr || milliseconds == 0)
      return kInvalidArgument;
    timers.push_back({handler, milliseconds});
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
  {
    // Like unregisterEventHandler, removes only the first match.
    for (auto it = timers.begin(); it != timers.end(); ++it)
      if (it->handler == handler)
      {
        timers.erase(it);
        return kResultOk;
      }
    return kInvalidArgument;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (SameIID(iid, Linux::IRunLoop::iid) || SameIID(iid, FUnknown::iid))
    {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  VST3FAKES_UNCOUNTED

  std::vector<Timer> timers;
  std::vector<Watch> watches;
};

// IHostApplication, and a run loop when one is given.
class HostContext final : public Vst::IHostApplication
{
public:
  // Without a run loop, a query for IRunLoop fails, which lets a test play a host that offers
  // none.
  explicit HostContext(RunLoop* runLoop = nullptr) : mRunLoop(runLoop) {}

  tresult PLUGIN_API getName(Vst::String128 name) override
  {
    const char* text = "MOKAN test host";
    int i = 0;
    // Widens each ASCII byte to one TChar and terminates the result; the 15-character name fits
    // well inside String128.
    for (; text[i] != 0; ++i)
      name[i] = static_cast<Vst::TChar>(text[i]);
    name[i] = 0;
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
  {
    *obj = nullptr;
    return kNotImplemented;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (SameIID(iid, Vst::IHostApplication::iid) || SameIID(iid, FUnknown::iid))
    {
      *obj = static_cast<Vst::IHostApplication*>(this);
      return kResultOk;
    }
    // The run loop is handed out as its own object; its queryInterface answers only for IRunLoop
    // and FUnknown, not for the host application.
    if (mRunLoop != nullptr && SameIID(iid, Linux::IRunLoop::iid))
    {
      *obj = mRunLoop;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  VST3FAKES_UNCOUNTED

private:
  RunLoop* mRunLoop;
};

// Records every call a plug-in makes on its component handler.
class ComponentHandler final : public Vst::IComponentHandler
{
public:
  struct Call
  {
    std::string kind; // "begin", "perform", "end", "restart"
    // Holds the parameter ID for edits and the flags for a restart.
    int64 arg = 0;    // parameter ID, or the restart flags
    double value = 0.0;
  };

  tresult PLUGIN_API beginEdit(Vst::ParamID id) override
  {
    calls.push_back({"begin", static_cast<int64>(id), 0.0});
    return kResultOk;
  }
  tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
  {
    calls.push_back({"perform", static_cast<int64>(id), value});
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(Vst::ParamID id) override
  {
    calls.push_back({"end", static_cast<int64>(id), 0.0});
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32 flags) override
  {
    // A host that takes its lock here would wait for itself forever.
    calls.push_back({hostLockHeld ? "restart inside the host's lock" : "restart", flags, 0.0});
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (SameIID(iid, Vst::IComponentHandler::iid) || SameIID(iid, FUnknown::iid))
    {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  VST3FAKES_UNCOUNTED

  std::vector<Call> calls;
  // Set by a test while it plays a host that holds a lock around its calls
  // into the plug-in (setState) and takes the same lock in restartComponent.
  bool hostLockHeld = false;
};

// A plug frame that offers a run loop and records resize requests.
class PlugFrame final : public IPlugFrame
{
public:
  explicit PlugFrame(RunLoop* runLoop) : mRunLoop(runLoop) {}

  tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
  {
    if (view == nullptr || newSize == nullptr)
      return kInvalidArgument;
    // Records the requested size, then, when answerWithOnSize is set, answers at once with the
    // view's onSize as a host that grants every resize would; clearing the flag lets a test see
    // the view with its resize left unanswered.
    requests.push_back(*newSize);
    if (answerWithOnSize)
      view->onSize(newSize);
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (SameIID(iid, IPlugFrame::iid) || SameIID(iid, FUnknown::iid))
    {
      *obj = this;
      return kResultOk;
    }
    // Like HostContext, the frame hands out the run loop it was given when asked for IRunLoop.
    if (mRunLoop != nullptr && SameIID(iid, Linux::IRunLoop::iid))
    {
      *obj = mRunLoop;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  VST3FAKES_UNCOUNTED

  std::vector<ViewRect> requests;
  bool answerWithOnSize = true;

private:
  RunLoop* mRunLoop;
};

#undef VST3FAKES_UNCOUNTED

} // namespace vst3fakes
