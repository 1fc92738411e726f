/*
 * Drives one instance of a module's first class through its VST3 interfaces with no host library.
 * The constructor creates the class as an IComponent, initialises it with the fake host context
 * and queries its IAudioProcessor, recording the first failure in mError. Start must succeed
 * before Process, because Start sizes the two output buffers that Process hands to the processor.
 * The destructor undoes Start only when it ran to the end, then releases both interfaces.
 */
#include "raw_instance.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

RawInstance::RawInstance(IPluginFactory& factory)
{
  PClassInfo info;
  if (factory.getClassInfo(0, &info) != kResultOk)
  {
    mError = "no class";
    return;
  }
  if (factory.createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&mComponent)) != kResultOk ||
      mComponent == nullptr)
  {
    mError = "createInstance failed";
    // Reset so Ok() reports false and the destructor does not release it.
    mComponent = nullptr;
    return;
  }
  if (mComponent->initialize(&mContext) != kResultOk)
  {
    mError = "initialize failed";
    // mComponent stays set, so the destructor still terminates and releases it, while Ok() is
    // false because mProcessor is null.
    return;
  }
  if (mComponent->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor)) != kResultOk)
  {
    mError = "no IAudioProcessor";
    mProcessor = nullptr;
  }
}

RawInstance::~RawInstance()
{
  // mStarted is set only at the end of Start, so a partly failed Start is not undone here.
  if (mStarted)
  {
    mProcessor->setProcessing(false);
    mComponent->setActive(false);
  }
  // The processor came from queryInterface and holds its own reference, released before the
  // component's.
  if (mProcessor != nullptr)
    mProcessor->release();
  if (mComponent != nullptr)
  {
    mComponent->terminate();
    mComponent->release();
  }
}

bool RawInstance::Start(double sampleRate, int blockSize, bool offline)
{
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  // One stereo output bus and no inputs; only kResultTrue counts as accepted.
  if (mProcessor->setBusArrangements(nullptr, 0, &stereo, 1) != kResultTrue)
    return false;
  ProcessSetup setup{offline ? kOffline : kRealtime, kSample32, blockSize, sampleRate};
  if (mProcessor->setupProcessing(setup) != kResultOk)
    return false;
  // The output and event input buses are switched on before setActive, so notes can reach the
  // instance.
  mComponent->activateBus(kAudio, kOutput, 0, true);
  mComponent->activateBus(kEvent, kInput, 0, true);
  if (mComponent->setActive(true) != kResultOk)
    return false;
  mProcessor->setProcessing(true);
  mStarted = true;
  mBlockSize = blockSize;
  // Two channels of blockSize floats each, for example 2 × 256 for a block size of 256.
  mOutput.assign(2, std::vector<float>(static_cast<size_t>(blockSize)));
  return true;
}

bool RawInstance::SetState(const std::vector<uint8_t>& bytes)
{
  // The stream wraps a non-const buffer, so it reads from a copy that lives until setState
  // returns.
  std::vector<uint8_t> copy = bytes;
  MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
  return mComponent->setState(&stream) == kResultOk;
}

bool RawInstance::Process(vst3fakes::EventList* events)
{
  float* channels[2] = {mOutput[0].data(), mOutput[1].data()};
  AudioBusBuffers output;
  output.numChannels = 2;
  output.channelBuffers32 = channels;
  ProcessData data;
  data.processMode = kRealtime;
  data.symbolicSampleSize = kSample32;
  // Each block is a full mBlockSize frames; a null events list means no notes.
  data.numSamples = mBlockSize;
  data.numOutputs = 1;
  data.outputs = &output;
  data.inputEvents = events;
  return mProcessor->process(data) == kResultOk;
}

} // namespace vst3host
