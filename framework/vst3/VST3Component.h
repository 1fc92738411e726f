// The one object a VST3 host sees of a plug-in instance: component, audio
// processor, edit controller and MIDI mapping together (the single-component
// model). It owns the plug-in object, made through MakePlug, and drives it:
// buses, processing setup, processing with parameter changes, notes and
// controllers on the audio thread, parameters for the host, state, the idle
// tick and the editor view.
//
// Threads. The plug-in's main thread is the host's UI thread, from which the
// host calls initialize, setState, getState, setupProcessing, setActive,
// setParamNormalized and the view. The idle tick needs the main thread as
// well, every 20 ms with or without an editor, but a Linux host offers a run
// loop only through an editor's frame, through its context, or not at all:
// - the tick runs on the host context's run loop when it offers one, else on
//   the editor frame's while a view is attached;
// - otherwise it runs on the instance's own idle thread. That thread and the
//   UI-thread entry points above hold one main-thread lock, so main-thread
//   code of the plug-in never runs on two threads at once. Nothing holding
//   that lock calls the host, so a host that holds a lock of its own around
//   its calls cannot deadlock with the idle thread;
// - setupProcessing runs one tick at once, so what follows a new sample rate
//   (a hit rebuilt for it) is done before the first block, without a tick.
// The audio thread (process) never takes the lock. The host hears of values
// a restore changed at the next tick on its run loop, never from inside
// setState, and only when a value differs from what the host last saw
// (gave, read or was told of); hosts without a run loop read the values back
// after a restore.
//
// Parameter values and hosts. Hosts keep normalised values, often as floats.
// The wrapper remembers, per parameter, the normalised value the host last
// saw; while the parameter still holds the value that one stands for, the
// host reads back exactly that normalised value, and its conversions to
// plain values give exactly the value held (PlainFromHostNormalized), so a
// value the host gave or a restore set survives the host's round trips.
#pragma once

#include "framework/base/IPlugHostLink.h"
#include "framework/base/IPlugPlugin.h"
#include "framework/core/IPlugByteChunk.h"
#include "framework/vst3/VST3EditGestures.h"
#include "framework/vst3/VST3IdleThread.h"
#include "framework/vst3/VST3Parameters.h"
#include "framework/vst3/VST3RunLoop.h"

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace iplug::vst3 {

class VST3View;

class VST3Component final : public Steinberg::FObject,
                            public Steinberg::Vst::IComponent,
                            public Steinberg::Vst::IAudioProcessor,
                            public Steinberg::Vst::IEditController,
                            public Steinberg::Vst::IMidiMapping,
                            private IHostLink
{
public:
  // Takes ownership of plug.
  explicit VST3Component(std::unique_ptr<Plugin> plug);
  ~VST3Component() override;

  Plugin& GetPlug() { return *mPlug; }

  // IPluginBase, shared by IComponent and IEditController.
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;

  // IComponent
  Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
  Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
  Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
  Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                           Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
  Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                               Steinberg::Vst::RoutingInfo& outInfo) override;
  Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                            Steinberg::int32 index, Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  // State of IComponent and of IEditController alike: one object, one state.
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

  // IAudioProcessor
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                  Steinberg::Vst::SpeakerArrangement& arr) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override;
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;

  // IEditController
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  Steinberg::int32 PLUGIN_API getParameterCount() override;
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                                      Steinberg::Vst::String128 string) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                      Steinberg::Vst::ParamValue& valueNormalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue plainValue) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

  // IMidiMapping
  Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                            Steinberg::Vst::ParamID& id) override;

  // The view's life (main thread). While the view is attached and the host
  // gave no run loop otherwise, the idle tick runs on the view frame's.
  void ViewAttached(VST3View* view, IRunLoop* frameRunLoop);
  void ViewRemoved(VST3View* view);
  void ViewDestroyed(VST3View* view);

  // Held by every UI-thread entry point that runs plug-in code, and by each
  // tick of the idle thread. Recursive: a host may call back in.
  std::unique_lock<std::recursive_timed_mutex> LockMainThread()
  {
    return std::unique_lock<std::recursive_timed_mutex>(mMainThreadLock);
  }

  OBJ_METHODS(VST3Component, FObject)
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  REFCOUNT_METHODS(FObject)

private:
  // IHostLink: what the plug-in's edits (in gestures) and resizes become.
  void BeginEdit(int paramIdx) override;
  void PerformEdit(int paramIdx, double normalizedValue) override;
  void EndEdit(int paramIdx) override;
  void EditorResized(int width, int height) override;

  void StartIdleTimer(IRunLoop* runLoop);
  // The host saw normalized as the value of parameter paramIdx.
  void RememberHostValue(int paramIdx, double normalized);
  // Some parameter holds a value other than the one the host last saw.
  bool ValuesDifferFromHostView() const;
  // A tick of the timer on the host's run loop: the idle tick, then what the
  // host must hear of, outside the main-thread lock.
  void OnRunLoopTick();
  void TellHostOfRestoredValues();
  void AllocateScratch(int maxFrames);
  void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes, int numSamples);
  void ForwardNoteEvents(Steinberg::Vst::IEventList* events, int numSamples);
  void UpdateTimeInfo(const Steinberg::Vst::ProcessContext* context);
  void RenderInto(Steinberg::Vst::ProcessData& data);

  std::unique_ptr<Plugin> mPlug;
  // The plug-in's host link: its edits in gestures, then to this component.
  VST3EditGestures mEditGestures;
  bool mInitialized = false;
  Steinberg::FUnknown* mHostContext = nullptr;
  Steinberg::Vst::IComponentHandler* mComponentHandler = nullptr;
  std::recursive_timed_mutex mMainThreadLock;
  Steinberg::IPtr<RunLoopTimer> mIdleTimer;
  bool mIdleOnViewRunLoop = false;
  IdleThread mIdleThread; // ticks while no run loop does
  // A restore changed the values; the host is told at a run-loop tick.
  std::atomic<bool> mValuesChangedForHost{false};
  // Per parameter, the normalised value the host last saw: its default's
  // until the host sets, reads or is told of one.
  std::unique_ptr<std::atomic<double>[]> mHostNormalized;
  // The processing mode of the last setup was offline.
  std::atomic<bool> mSetupOffline{false};
  // The last state restored and the plug-in's state right after it: the same
  // bytes again, with nothing changed since, are not restored a second time.
  IByteChunk mLastRestoredState;
  IByteChunk mStateAfterLastRestore;
  VST3View* mView = nullptr; // not owned; the view tells us when it goes

  int mNumInputs = 0;
  int mNumOutputs = 0;
  bool mOutputBusActive = true;
  bool mEventBusActive = true;
  Steinberg::int32 mSampleSize = Steinberg::Vst::kSample32;

  // The plug-in renders into these; sized by setupProcessing, never in process.
  std::vector<std::vector<double>> mScratch;
  std::vector<double*> mScratchPointers;
  int mScratchFrames = 0;

  // Last value of each hidden controller parameter.
  std::array<std::atomic<double>, kMappedControllers.size()> mControllerValues{};
};

} // namespace iplug::vst3
