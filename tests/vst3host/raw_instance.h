// One instance of a raw module's class, driven through its VST3 interfaces
// the way a host drives it: initialise, set up processing, activate,
// process blocks with notes, and take it down again.
#pragma once

#include "fakes/fake_host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vst3host {

class RawInstance
{
public:
  // Creates and initialises the factory's first class. Check Ok() after.
  explicit RawInstance(Steinberg::IPluginFactory& factory);
  // Stops processing and terminates and releases the instance.
  ~RawInstance();

  bool Ok() const { return mComponent != nullptr && mProcessor != nullptr; }
  const std::string& Error() const { return mError; }

  // setupProcessing, setActive(true), setProcessing(true). False on a refusal.
  bool Start(double sampleRate, int blockSize, bool offline);
  // IComponent::setState with these bytes.
  bool SetState(const std::vector<uint8_t>& bytes);
  // One block of float output; the notes of events go in.
  bool Process(vst3fakes::EventList* events = nullptr);
  const std::vector<float>& Output(int channel) const { return mOutput[static_cast<size_t>(channel)]; }

private:
  Steinberg::Vst::IComponent* mComponent = nullptr;
  Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
  vst3fakes::HostContext mContext;
  std::string mError;
  bool mStarted = false;
  int mBlockSize = 0;
  std::vector<std::vector<float>> mOutput;
};

} // namespace vst3host
