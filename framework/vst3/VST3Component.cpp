/*
 * Implements the single object a VST3 host drives for one plug-in instance. Host calls on the UI
 * thread take the main-thread lock before touching the plug-in. process runs without it on the
 * audio thread: it applies parameter changes, time info and notes, then renders into scratch
 * buffers that setupProcessing sizes. mHostNormalized keeps each parameter's last host-seen
 * normalized value, so reads give back exactly what the host gave while the held value is
 * unchanged. A restore sets a flag that the next run-loop tick turns into restartComponent,
 * outside the lock. MIDI controllers appear as extra parameters after the plug-in's own, located
 * through ControllerSlot.
 */
#include "framework/vst3/VST3Component.h"

#include "framework/graphics/IGraphics.h"
#include "framework/vst3/VST3Events.h"
#include "framework/vst3/VST3Module.h"
#include "framework/vst3/VST3Stream.h"
#include "framework/vst3/VST3Strings.h"
#include "framework/vst3/VST3View.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cstring>

namespace iplug::vst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Only mono and stereo have a named arrangement; any other count maps to the empty arrangement, so
// setBusArrangements accepts such a bus only when the host offers kEmpty.
SpeakerArrangement ArrangementFor(int channels)
{
  switch (channels)
  {
  case 1:
    return SpeakerArr::kMono;
  case 2:
    return SpeakerArr::kStereo;
  default:
    return SpeakerArr::kEmpty;
  }
}

} // namespace

// The initializers follow the member order: mEditGestures reads the parameter count from mPlug,
// which is already moved in. Each host-seen value starts at the default given by GetDefault(true).
// Scratch is sized for the plug-in's current block size, so a process call before setupProcessing
// has buffers to render into.
VST3Component::VST3Component(std::unique_ptr<Plugin> plug)
  : mPlug(std::move(plug)),
    mEditGestures(*this, mPlug->NParams()),
    mIdleTimer(owned(new RunLoopTimer([this] { OnRunLoopTick(); }))),
    mIdleThread(mMainThreadLock, [this] { mPlug->OnTimer(); })
{
  mNumInputs = mPlug->MaxNChannels(kInput);
  mNumOutputs = mPlug->MaxNChannels(kOutput);
  mHostNormalized = std::make_unique<std::atomic<double>[]>(static_cast<size_t>(std::max(0, mPlug->NParams())));
  for (int i = 0; i < mPlug->NParams(); ++i)
    mHostNormalized[static_cast<size_t>(i)].store(mPlug->GetParam(i)->GetDefault(true));
  for (auto& value : mControllerValues)
    value.store(0.0);
  mPlug->SetHostLink(&mEditGestures);
  AllocateScratch(mPlug->GetBlockSize());
}

// terminate runs before this destructor takes the lock, so the idle thread, whose ticks take that
// same lock, is stopped first. The host link is then cleared before the window closes and the
// plug-in is freed, so no edit reaches this object from here on.
VST3Component::~VST3Component()
{
  // A host that never terminated still gets a clean plug-in teardown.
  terminate();
  const auto lock = LockMainThread();
  mPlug->SetHostLink(nullptr);
  mPlug->CloseWindow();
  mPlug.reset();
}

// IMidiMapping is offered only to a plug-in with MIDI input. IPluginBase is answered through
// IComponent, since IComponent and IEditController both derive from it.
tresult PLUGIN_API VST3Component::queryInterface(const TUID iid, void** obj)
{
  QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
  QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
  QUERY_INTERFACE(iid, obj, IEditController::iid, IEditController)
  if (mPlug->DoesMIDIIn())
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
  QUERY_INTERFACE(iid, obj, IPluginBase::iid, IComponent)
  return FObject::queryInterface(iid, obj);
}

// ---- IPluginBase -----------------------------------------------------------

tresult PLUGIN_API VST3Component::initialize(FUnknown* context)
{
  // A second initialize without a terminate in between is refused. The context keeps a reference
  // of its own until terminate releases it.
  const auto lock = LockMainThread();
  if (mInitialized)
    return kResultFalse;
  mInitialized = true;
  mHostContext = context;
  if (mHostContext != nullptr)
    mHostContext->addRef();

  // A run loop from the host context ticks the idle hook with or without an
  // editor. Without one it ticks on the instance's idle thread, and on the
  // editor frame's run loop while a view is attached.
  IRunLoop* runLoop = QueryRunLoop(context);
  // The factory's host context is the fallback when the instance's own context yields no run loop.
  if (runLoop == nullptr)
    runLoop = QueryRunLoop(GetFactoryHostContext());
  if (runLoop != nullptr)
  {
    StartIdleTimer(runLoop);
    // The reference QueryRunLoop returned is released here, once the timer has been started on
    // that run loop.
    runLoop->release();
  }
  // IsRunning decides, not whether a run loop was found, so a run loop that did not start the
  // timer also falls back to the idle thread.
  if (!mIdleTimer->IsRunning())
    mIdleThread.Start(kIdleTimerMs);
  return kResultOk;
}

tresult PLUGIN_API VST3Component::terminate()
{
  // The idle thread is stopped before the lock is taken, because its ticks take that lock. A
  // second call, such as the destructor's after the host's own terminate, finds every handle
  // already released and nulled.
  mIdleThread.Stop();
  const auto lock = LockMainThread();
  mInitialized = false;
  mIdleTimer->Stop();
  mIdleOnViewRunLoop = false;
  if (mComponentHandler != nullptr)
  {
    mComponentHandler->release();
    mComponentHandler = nullptr;
  }
  if (mHostContext != nullptr)
  {
    mHostContext->release();
    mHostContext = nullptr;
  }
  return kResultOk;
}

void VST3Component::StartIdleTimer(IRunLoop* runLoop)
{
  mIdleTimer->Start(runLoop, kIdleTimerMs);
}

// The inner scope drops the lock before TellHostOfRestoredValues, because the host's
// restartComponent may take locks of its own.
void VST3Component::OnRunLoopTick()
{
  {
    const auto lock = LockMainThread();
    mPlug->OnTimer();
  }
  TellHostOfRestoredValues();
}

// exchange clears the flag even when no value differs, so one restore yields at most one notice.
void VST3Component::TellHostOfRestoredValues()
{
  // Called on the host's run loop, where the host holds none of its own
  // locks, and never while this instance holds its main-thread lock. A host
  // that read the restored values itself, or had them already, is not told:
  // it would take the notice for a change and mark the session modified.
  if (mComponentHandler != nullptr && mValuesChangedForHost.exchange(false) && ValuesDifferFromHostView())
    mComponentHandler->restartComponent(kParamValuesChanged);
}

void VST3Component::RememberHostValue(int paramIdx, double normalized)
{
  // An index with no parameter is ignored, so controller IDs leave mHostNormalized untouched.
  const IParam* param = mPlug->GetParam(paramIdx);
  if (param == nullptr)
    return;
  // A value outside the range stands for the range's end it was clamped to.
  if (!(normalized >= 0.0 && normalized <= 1.0))
    normalized = param->GetNormalized();
  // The negated range test also replaces NaN, which fails both comparisons, with the held value's
  // normalized form.
  mHostNormalized[static_cast<size_t>(paramIdx)].store(normalized);
}

// Compares plain values by exact equality, converting each stored host value the same way the
// host's reads are answered; the first mismatch returns true.
bool VST3Component::ValuesDifferFromHostView() const
{
  for (int i = 0; i < mPlug->NParams(); ++i)
  {
    const IParam& param = *mPlug->GetParam(i);
    if (PlainFromHostNormalized(param, mHostNormalized[static_cast<size_t>(i)].load()) != param.Value())
      return true;
  }
  return false;
}

// ---- IComponent ------------------------------------------------------------

tresult PLUGIN_API VST3Component::getControllerClassId(TUID)
{
  return kResultFalse; // this object is its own controller
}

tresult PLUGIN_API VST3Component::setIoMode(IoMode)
{
  return kResultOk;
}

// There is at most one bus of each kind. An audio bus exists in a direction only when the plug-in
// has channels there. An event bus exists only for input, and only with MIDI input. For example,
// an instrument with 0 inputs and 2 outputs has no audio input bus and one audio output bus.
int32 PLUGIN_API VST3Component::getBusCount(MediaType type, BusDirection dir)
{
  if (type == kAudio)
    return (dir == kInput ? mNumInputs : mNumOutputs) > 0 ? 1 : 0;
  if (type == kEvent)
    return dir == kInput && mPlug->DoesMIDIIn() ? 1 : 0;
  return 0;
}

// Only index 0 of an existing bus is valid. The event bus reports 16 channels, one per MIDI
// channel.
tresult PLUGIN_API VST3Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
  if (index != 0 || getBusCount(type, dir) == 0)
    return kInvalidArgument;
  bus = BusInfo{};
  bus.mediaType = type;
  bus.direction = dir;
  bus.busType = kMain;
  bus.flags = BusInfo::kDefaultActive;
  if (type == kAudio)
  {
    bus.channelCount = dir == kInput ? mNumInputs : mNumOutputs;
    // 128 is the size of the String128 name field.
    CopyUTF8ToUTF16(dir == kInput ? "Input" : "Output", bus.name, 128);
  }
  else
  {
    bus.channelCount = 16;
    CopyUTF8ToUTF16("MIDI Input", bus.name, 128);
  }
  return kResultOk;
}

tresult PLUGIN_API VST3Component::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
  return kNotImplemented;
}

// Deactivating an audio bus tells the plug-in it has no connected channels in that direction.
// Deactivating the event bus makes process stop forwarding notes.
tresult PLUGIN_API VST3Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
  if (index != 0 || getBusCount(type, dir) == 0)
    return kInvalidArgument;
  if (type == kAudio && dir == kOutput)
  {
    mOutputBusActive = state != 0;
    mPlug->SetChannelConnections(kOutput, mOutputBusActive ? mNumOutputs : 0);
  }
  else if (type == kAudio && dir == kInput)
    mPlug->SetChannelConnections(kInput, state ? mNumInputs : 0);
  else if (type == kEvent)
    mEventBusActive = state != 0;
  return kResultOk;
}

tresult PLUGIN_API VST3Component::setActive(TBool)
{
  return kResultOk;
}

tresult PLUGIN_API VST3Component::setState(IBStream* state)
{
  // The stream is read in full before the lock is taken.
  IByteChunk chunk;
  if (!ReadStream(state, chunk))
    return kResultFalse;
  const auto lock = LockMainThread();
  // Hosts restore one state through the component and then through the
  // controller, which is this same object: the second restore of the same
  // bytes, with nothing changed in between, would only load the sample again.
  if (chunk.IsEqual(mLastRestoredState))
  {
    // The restore is skipped only when the bytes match and the plug-in still serializes to what it
    // held right after that restore, so an edit made since forces a real restore.
    IByteChunk now;
    if (mPlug->SerializeState(now) && now.IsEqual(mStateAfterLastRestore))
      return kResultOk;
  }
  // A negative result counts as a failed restore; the remembered chunks then keep their earlier
  // contents.
  if (mPlug->UnserializeState(chunk, 0) < 0)
    return kResultFalse;
  mPlug->UpdateAllControlsFromParams();
  mLastRestoredState = chunk;
  // Cleared first, so the snapshot holds only the state right after this restore.
  mStateAfterLastRestore.Clear();
  mPlug->SerializeState(mStateAfterLastRestore);
  // Not from in here: a host may hold a lock around setState that its
  // restartComponent takes as well.
  mValuesChangedForHost.store(true);
  return kResultOk;
}

// Serialized under the lock, so an idle tick cannot change the plug-in's state midway.
tresult PLUGIN_API VST3Component::getState(IBStream* state)
{
  const auto lock = LockMainThread();
  IByteChunk chunk;
  if (!mPlug->SerializeState(chunk))
    return kResultFalse;
  return WriteStream(state, chunk) ? kResultOk : kResultFalse;
}

// ---- IAudioProcessor -------------------------------------------------------

tresult PLUGIN_API VST3Component::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                     SpeakerArrangement* outputs, int32 numOuts)
{
  // Only the buses and channel counts the plug-in was made with.
  if (numIns != getBusCount(kAudio, kInput) || numOuts != getBusCount(kAudio, kOutput))
    return kResultFalse;
  // Each side must match its one fixed arrangement: a stereo plug-in offered mono on its output
  // returns kResultFalse.
  if (numIns > 0 && (inputs == nullptr || inputs[0] != ArrangementFor(mNumInputs)))
    return kResultFalse;
  if (numOuts > 0 && (outputs == nullptr || outputs[0] != ArrangementFor(mNumOutputs)))
    return kResultFalse;
  return kResultTrue;
}

tresult PLUGIN_API VST3Component::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
  if (index != 0 || getBusCount(kAudio, dir) == 0)
    return kInvalidArgument;
  arr = ArrangementFor(dir == kInput ? mNumInputs : mNumOutputs);
  return kResultOk;
}

// Both sizes are accepted because the plug-in always renders in double, and RenderInto converts
// when it copies to the host's 32-bit buffers.
tresult PLUGIN_API VST3Component::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

// A negative latency from the plug-in is reported as 0.
uint32 PLUGIN_API VST3Component::getLatencySamples()
{
  return static_cast<uint32>(std::max(0, mPlug->GetLatency()));
}

uint32 PLUGIN_API VST3Component::getTailSamples()
{
  // An instrument sounds on after its notes: the host must not stop calling it.
  return mPlug->IsInstrument() ? kInfiniteTail : kNoTail;
}

// An unknown sample size, a non-positive rate or a non-positive maximum block is rejected before
// the lock is taken, so a bad setup changes nothing in the plug-in.
tresult PLUGIN_API VST3Component::setupProcessing(ProcessSetup& setup)
{
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue || setup.sampleRate <= 0.0 ||
      setup.maxSamplesPerBlock <= 0)
    return kResultFalse;
  const auto lock = LockMainThread();
  mSampleSize = setup.symbolicSampleSize;
  mPlug->SetSampleRate(setup.sampleRate);
  mPlug->SetBlockSize(setup.maxSamplesPerBlock);
  // Kept as an atomic, because process reads it without the lock.
  mSetupOffline.store(setup.processMode == kOffline);
  mPlug->SetRenderingOffline(setup.processMode == kOffline);
  // Scratch is sized here on the UI thread, so process never allocates; RenderInto splits longer
  // blocks into pieces.
  AllocateScratch(setup.maxSamplesPerBlock);
  mPlug->OnReset();
  // This is the host's UI thread: the main-thread work that follows a reset
  // (a hit rebuilt for a new rate) is done now, before the first block.
  mPlug->OnTimer();
  return kResultOk;
}

tresult PLUGIN_API VST3Component::setProcessing(TBool)
{
  return kResultOk;
}

// There is always at least one channel and one frame: a plug-in without outputs still gets a
// buffer, and a maximum of 0 becomes 1. The pointers are rebuilt after assign, because assign
// replaces the channel vectors.
void VST3Component::AllocateScratch(int maxFrames)
{
  mScratchFrames = std::max(1, maxFrames);
  mScratch.assign(static_cast<size_t>(std::max(1, mNumOutputs)), std::vector<double>(static_cast<size_t>(mScratchFrames)));
  mScratchPointers.resize(mScratch.size());
  for (size_t c = 0; c < mScratch.size(); ++c)
    mScratchPointers[c] = mScratch[c].data();
}

// The order matters: parameter changes, the offline flag and time info reach the plug-in before
// notes, and all of them before the block renders.
tresult PLUGIN_API VST3Component::process(ProcessData& data)
{
  // A negative sample count is treated as 0.
  const int numSamples = std::max(0, static_cast<int>(data.numSamples));
  // Offline when the setup or this call says so: an offline block waits for
  // what it plays, and hosts set the mode for each call as well.
  mPlug->SetRenderingOffline(mSetupOffline.load() || data.processMode == kOffline);
  ApplyParameterChanges(data.inputParameterChanges, numSamples);
  UpdateTimeInfo(data.processContext);
  if (mEventBusActive)
    ForwardNoteEvents(data.inputEvents, numSamples);
  RenderInto(data);
  return kResultOk;
}

// A plug-in parameter applies only the last point of its queue, and its offset is passed to
// OnParamChange, so a ramp within a block arrives as its final value. An ID that is neither a
// controller nor a parameter is skipped.
void VST3Component::ApplyParameterChanges(IParameterChanges* changes, int numSamples)
{
  if (changes == nullptr)
    return;
  const int32 count = changes->getParameterCount();
  for (int32 i = 0; i < count; ++i)
  {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr)
      continue;
    const int32 points = queue->getPointCount();
    if (points <= 0)
      continue;
    const ParamID id = queue->getParameterId();
    const int slot = ControllerSlot(id);
    if (slot >= 0)
    {
      // Every point of a controller is a MIDI message of its own.
      for (int32 p = 0; p < points; ++p)
      {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue->getPoint(p, offset, value) != kResultOk)
          continue;
        // This stored value is what getParamNormalized returns for the controller parameter.
        mControllerValues[static_cast<size_t>(slot)].store(value);
        // Offsets are clamped into the block: with 64 samples an offset of 100 becomes 63, and
        // with 0 samples every offset becomes 0.
        const int at = std::clamp(static_cast<int>(offset), 0, std::max(0, numSamples - 1));
        mPlug->ProcessMidiMsg(
            IMidiMsg::ControlChange(at, 0, kMappedControllers[static_cast<size_t>(slot)], ControllerValueFromNormalized(value)));
      }
      continue;
    }
    // Any ID that is not a controller is taken as a plug-in parameter index; GetParam gives null
    // for unknown ones.
    IParam* param = mPlug->GetParam(static_cast<int>(id));
    if (param == nullptr)
      continue;
    int32 offset = 0;
    ParamValue value = 0.0;
    if (queue->getPoint(points - 1, offset, value) != kResultOk)
      continue;
    param->Set(PlainFromHostNormalized(*param, value));
    // Recorded as seen by the host, so the next getParamNormalized returns this exact value.
    RememberHostValue(static_cast<int>(id), value);
    mPlug->OnParamChange(static_cast<int>(id), kHost, static_cast<int>(offset));
  }
}

// Fields whose validity flag is unset keep ITimeInfo's defaults, and a tempo of zero or below is
// ignored as well. Without a context, the plug-in still gets a default ITimeInfo for each block.
void VST3Component::UpdateTimeInfo(const ProcessContext* context)
{
  ITimeInfo timeInfo;
  if (context != nullptr)
  {
    if ((context->state & ProcessContext::kTempoValid) != 0 && context->tempo > 0.0)
      timeInfo.mTempo = context->tempo;
    timeInfo.mSamplePos = static_cast<double>(context->projectTimeSamples);
    if ((context->state & ProcessContext::kProjectTimeMusicValid) != 0)
      timeInfo.mPPQPos = context->projectTimeMusic;
    if ((context->state & ProcessContext::kTimeSigValid) != 0)
    {
      timeInfo.mNumerator = context->timeSigNumerator;
      timeInfo.mDenominator = context->timeSigDenominator;
    }
    timeInfo.mTransportIsRunning = (context->state & ProcessContext::kPlaying) != 0;
  }
  mPlug->SetTimeInfo(timeInfo);
}

// Only events of bus 0, the single event bus, are forwarded. Events that cannot be read, or that
// NoteEventToMidiMsg does not convert, are dropped.
void VST3Component::ForwardNoteEvents(IEventList* events, int numSamples)
{
  if (events == nullptr)
    return;
  const int32 count = events->getEventCount();
  for (int32 i = 0; i < count; ++i)
  {
    Event event{};
    if (events->getEvent(i, event) != kResultOk || event.busIndex != 0)
      continue;
    IMidiMsg msg;
    if (NoteEventToMidiMsg(event, numSamples, msg))
      mPlug->ProcessMidiMsg(msg);
  }
}

// The plug-in renders with no inputs into the double scratch. Only as many channels as both the
// host bus and the plug-in have are copied out. For example, 1000 samples with mScratchFrames 512
// render as 512 and then 488 frames, copied at offsets 0 and 512.
void VST3Component::RenderInto(ProcessData& data)
{
  const int numSamples = std::max(0, static_cast<int>(data.numSamples));
  AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
  const int hostChannels = out != nullptr ? std::min(static_cast<int>(out->numChannels), mNumOutputs) : 0;
  if (out != nullptr)
    out->silenceFlags = 0;

  // Blocks longer than the size set up are rendered in pieces; a block of
  // no frames still reaches the plug-in.
  int done = 0;
  do
  {
    const int frames = std::min(numSamples - done, mScratchFrames);
    // Scratch is zeroed before each piece, so nothing from the previous piece remains in it.
    for (auto& channel : mScratch)
      std::fill(channel.begin(), channel.begin() + frames, 0.0);
    mPlug->ProcessBlock(nullptr, mScratchPointers.data(), frames);
    for (int c = 0; c < hostChannels; ++c)
    {
      const double* source = mScratch[static_cast<size_t>(c)].data();
      // This call's sample size picks the buffer set. A missing buffer array or channel pointer
      // skips that channel.
      if (data.symbolicSampleSize == kSample64)
      {
        if (Sample64* dest = out->channelBuffers64 ? out->channelBuffers64[c] : nullptr)
          std::copy(source, source + frames, dest + done);
      }
      else if (Sample32* dest = out->channelBuffers32 ? out->channelBuffers32[c] : nullptr)
      {
        for (int s = 0; s < frames; ++s)
          dest[done + s] = static_cast<Sample32>(source[s]);
      }
    }
    done += frames;
  } while (done < numSamples);
}

// ---- IEditController -------------------------------------------------------

tresult PLUGIN_API VST3Component::setComponentState(IBStream*)
{
  return kResultOk; // the component's setState has restored everything already
}

// Controllers follow the plug-in's parameters: with 10 parameters and MIDI input, index 10 is
// controller slot 0.
int32 PLUGIN_API VST3Component::getParameterCount()
{
  return mPlug->NParams() + (mPlug->DoesMIDIIn() ? static_cast<int32>(kMappedControllers.size()) : 0);
}

// A plug-in parameter index is tried first. Other indices below the total count map to controller
// slots, and anything else, negative indices included, is rejected.
tresult PLUGIN_API VST3Component::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  if (const IParam* param = mPlug->GetParam(paramIndex))
  {
    FillParameterInfo(*param, paramIndex, info);
    return kResultOk;
  }
  const int slot = paramIndex - mPlug->NParams();
  if (paramIndex < 0 || paramIndex >= getParameterCount() || slot < 0)
    return kInvalidArgument;
  FillControllerParameterInfo(slot, info);
  return kResultOk;
}

tresult PLUGIN_API VST3Component::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
  std::string text;
  if (const IParam* param = mPlug->GetParam(static_cast<int>(id)))
    text = ParameterValueText(*param, valueNormalized);
  else if (ControllerSlot(id) >= 0)
    text = std::to_string(ControllerValueFromNormalized(valueNormalized));
  else
    return kInvalidArgument;
  CopyUTF8ToUTF16(text.c_str(), string, 128);
  return kResultOk;
}

tresult PLUGIN_API VST3Component::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
  // The host's text is read as at most 128 UTF-16 units.
  const std::string text = UTF16ToUTF8(string, 128);
  if (const IParam* param = mPlug->GetParam(static_cast<int>(id)))
    return ParameterValueFromText(*param, text, valueNormalized) ? kResultOk : kResultFalse;
  if (ControllerSlot(id) < 0)
    return kInvalidArgument;
  // A controller accepts a leading integer: "64" gives 64/127 and "200" is clamped to 1.0. Text
  // without leading digits fails.
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str())
    return kResultFalse;
  valueNormalized = std::clamp(value, 0L, 127L) / 127.0;
  return kResultOk;
}

ParamValue PLUGIN_API VST3Component::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
  if (const IParam* param = mPlug->GetParam(static_cast<int>(id)))
    return PlainFromHostNormalized(*param, valueNormalized);
  if (ControllerSlot(id) >= 0)
    return ControllerValueFromNormalized(valueNormalized);
  // An unknown ID passes through unchanged, as it does in plainParamToNormalized.
  return valueNormalized;
}

ParamValue PLUGIN_API VST3Component::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
  if (const IParam* param = mPlug->GetParam(static_cast<int>(id)))
    return param->ToNormalized(plainValue);
  if (ControllerSlot(id) >= 0)
    return std::clamp(plainValue, 0.0, 127.0) / 127.0;
  return plainValue;
}

// The value returned is also remembered, so once the host has read a changed parameter,
// ValuesDifferFromHostView no longer counts it.
ParamValue PLUGIN_API VST3Component::getParamNormalized(ParamID id)
{
  if (const IParam* param = mPlug->GetParam(static_cast<int>(id)))
  {
    // What the host saw, while the parameter still holds the value it
    // stands for; else the value held, which the host now sees.
    const double seen = mHostNormalized[static_cast<size_t>(id)].load();
    const double value = PlainFromHostNormalized(*param, seen) == param->Value() ? seen : param->GetNormalized();
    RememberHostValue(static_cast<int>(id), value);
    return value;
  }
  const int slot = ControllerSlot(id);
  // Unknown IDs read as 0.
  return slot >= 0 ? mControllerValues[static_cast<size_t>(slot)].load() : 0.0;
}

tresult PLUGIN_API VST3Component::setParamNormalized(ParamID id, ParamValue value)
{
  const auto lock = LockMainThread();
  if (IParam* param = mPlug->GetParam(static_cast<int>(id)))
  {
    // The host shows the controller a value; the processor hears of the
    // change through process, where OnParamChange runs.
    param->Set(PlainFromHostNormalized(*param, value));
    RememberHostValue(static_cast<int>(id), value);
    // An open editor is shown the parameter's own normalized value, which can differ from the one
    // the host gave.
    if (mPlug->GetUI() != nullptr)
      mPlug->SendParameterValueFromDelegate(static_cast<int>(id), param->GetNormalized(), true);
    return kResultOk;
  }
  const int slot = ControllerSlot(id);
  if (slot < 0)
    return kInvalidArgument;
  // Controller values are clamped into 0..1 and only stored; no MIDI message is sent from here.
  mControllerValues[static_cast<size_t>(slot)].store(std::clamp(value, 0.0, 1.0));
  return kResultOk;
}

// The same handler set again returns early, so its reference is never released before being taken
// again.
tresult PLUGIN_API VST3Component::setComponentHandler(IComponentHandler* handler)
{
  if (handler == mComponentHandler)
    return kResultOk;
  if (mComponentHandler != nullptr)
    mComponentHandler->release();
  mComponentHandler = handler;
  if (mComponentHandler != nullptr)
    mComponentHandler->addRef();
  return kResultOk;
}

IPlugView* PLUGIN_API VST3Component::createView(FIDString name)
{
  if (name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
    return nullptr;
  const auto lock = LockMainThread();
  // One editor at a time, and only a plug-in with one.
  if (mView != nullptr || !mPlug->HasUI() || !mPlug->mMakeGraphicsFunc)
    return nullptr;
  // mView stays set until ViewDestroyed is called for this same view, so createView returns null
  // until then.
  mView = new VST3View(*this);
  return mView;
}

// ---- IMidiMapping ----------------------------------------------------------

tresult PLUGIN_API VST3Component::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                              ParamID& id)
{
  // Only bus 0 and MIDI channels 0 to 15 are answered, and only for a plug-in with MIDI input.
  // ControllerParamID gives kNoParamId for a controller with no parameter.
  if (busIndex != 0 || channel < 0 || channel > 15 || !mPlug->DoesMIDIIn())
    return kResultFalse;
  const ParamID param = ControllerParamID(midiControllerNumber);
  if (param == kNoParamId)
    return kResultFalse;
  id = param;
  return kResultTrue;
}

// ---- Host link and view ----------------------------------------------------

void VST3Component::BeginEdit(int paramIdx)
{
  if (mComponentHandler != nullptr)
    mComponentHandler->beginEdit(static_cast<ParamID>(paramIdx));
}

void VST3Component::PerformEdit(int paramIdx, double normalizedValue)
{
  // The value is recorded as host-seen even without a handler, since getParamNormalized relies on
  // it either way.
  RememberHostValue(paramIdx, normalizedValue);
  if (mComponentHandler != nullptr)
    mComponentHandler->performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void VST3Component::EndEdit(int paramIdx)
{
  if (mComponentHandler != nullptr)
    mComponentHandler->endEdit(static_cast<ParamID>(paramIdx));
}

// Without an open view, a resize from the plug-in goes nowhere.
void VST3Component::EditorResized(int width, int height)
{
  if (mView != nullptr)
    mView->EditorResizedFromInside(width, height);
}

// The frame's run loop is used only when no timer runs yet, that is, when no context gave a run
// loop. The idle thread stops only if the timer actually started, so the tick keeps running on one
// of the two.
void VST3Component::ViewAttached(VST3View* view, IRunLoop* frameRunLoop)
{
  mView = view;
  if (!mIdleTimer->IsRunning() && frameRunLoop != nullptr)
  {
    StartIdleTimer(frameRunLoop);
    mIdleOnViewRunLoop = mIdleTimer->IsRunning();
    if (mIdleOnViewRunLoop)
      mIdleThread.Stop();
  }
}

// Only a timer started on the view's run loop is stopped here. The idle thread resumes only while
// the instance is initialized, so a view removed after terminate starts no thread.
void VST3Component::ViewRemoved(VST3View* view)
{
  if (mIdleOnViewRunLoop)
  {
    mIdleTimer->Stop();
    mIdleOnViewRunLoop = false;
    if (mInitialized)
      mIdleThread.Start(kIdleTimerMs);
  }
}

// Only the current view clears mView; a notice from another view changes nothing.
void VST3Component::ViewDestroyed(VST3View* view)
{
  if (mView == view)
    mView = nullptr;
}

} // namespace iplug::vst3
