// A plug-in that records what the wrapper does to it, and
// the host-side rig around one wrapper component.
#pragma once

#include "fakes/fake_host_objects.h"
#include "framework/base/IPlugPlugin.h"
#include "framework/vst3/VST3Component.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <atomic>
#include <thread>
#include <vector>

namespace vst3test {

class RecordingPlug final : public iplug::Plugin
{
public:
  enum
  {
    kGain = 0, // continuous 0..100 %, step 0.01
    kMode,     // enumeration "Soft", "Hard", "Off"; not automatable
    kNumParams
  };

  struct ParamChange
  {
    int idx;
    iplug::EParamSource source;
    int offset;
    std::thread::id thread;
    double value;
  };
  struct Block
  {
    int frames;
    double tempo;
    int outputsConnected;
  };

  // withEditor: an editor of 1024 x 620 (800..8192 x 620..8192) with an empty layout.
  explicit RecordingPlug(bool withEditor = false);

  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override;
  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override { midi.push_back(msg); }
  // Writes 0.25 to the left and -0.5 to the right output.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void OnReset() override;
  // Counts the ticks and the thread they came from; takes a moment, so a
  // call on another thread at the same time would be seen.
  void OnIdle() override;
  int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
  bool SerializeState(iplug::IByteChunk& chunk) const override;

  std::vector<ParamChange> paramChanges;
  std::vector<iplug::IMidiMsg> midi;
  std::vector<Block> blocks;
  std::atomic<int> resets{0};
  double resetRate = 0.0;
  int resetBlockSize = 0;
  bool resetOffline = false;
  std::atomic<int> idles{0};
  // Ticks on another thread than the one that made the plug-in.
  std::atomic<int> idlesElsewhere{0};
  std::atomic<int> resetsAtLastIdle{0};
  int restores = 0;
  // Main-thread code (idle, reset, state) entered while other main-thread
  // code of this plug-in ran on another thread.
  mutable std::atomic<int> overlaps{0};

private:
  // Marks main-thread code while it runs.
  class MainThreadCode
  {
  public:
    explicit MainThreadCode(const RecordingPlug& plug);
    ~MainThreadCode();

  private:
    const RecordingPlug& mPlug;
  };
  mutable std::atomic<int> mInMainThreadCode{0};
  const std::thread::id mMadeOn = std::this_thread::get_id();
};

// One component around a RecordingPlug, initialised with a host context
// (with or without a run loop) and a recording component handler.
class ComponentRig
{
public:
  explicit ComponentRig(bool hostRunLoop = true, bool withEditor = false);
  ~ComponentRig();

  iplug::vst3::VST3Component& Component() { return *mComponent; }
  RecordingPlug& Plug() { return static_cast<RecordingPlug&>(mComponent->GetPlug()); }

  // setupProcessing with the given values and activation.
  Steinberg::tresult Setup(double sampleRate, int maxBlock, Steinberg::int32 mode = Steinberg::Vst::kRealtime,
                           Steinberg::int32 sampleSize = Steinberg::Vst::kSample32);
  // One process call of numSamples frames into 32- or 64-bit stereo buffers.
  Steinberg::tresult Process(int numSamples, Steinberg::Vst::IParameterChanges* changes = nullptr,
                             Steinberg::Vst::IEventList* events = nullptr,
                             Steinberg::Vst::ProcessContext* context = nullptr,
                             Steinberg::int32 sampleSize = Steinberg::Vst::kSample32);

  std::vector<float> out32[2];
  std::vector<double> out64[2];

  vst3fakes::RunLoop runLoop;
  vst3fakes::HostContext context;
  vst3fakes::ComponentHandler handler;

private:
  iplug::vst3::VST3Component* mComponent;
};

} // namespace vst3test
