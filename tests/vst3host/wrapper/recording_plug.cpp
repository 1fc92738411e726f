/*
 * RecordingPlug is an instrument with a gain and a mode parameter that records each parameter
 * change, MIDI message, processed block, reset, idle tick and state restore in public fields the
 * tests read. Its idle, reset and state load and save each hold a MainThreadCode mark while they
 * run, and overlaps counts entries made while another mark was held. ComponentRig owns one
 * VST3Component around a new RecordingPlug, initialises it with the fake host context and handler,
 * and drives it through setupProcessing, activation and process calls into its own stereo buffers.
 */
#include "recording_plug.h"

#include "framework/base/IPlugPlugin.h"
#include "framework/graphics/IGraphics.h"

#include <chrono>

namespace vst3test {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

iplug::Config MakeConfig(bool withEditor)
{
  iplug::Config config;
  config.nParams = RecordingPlug::kNumParams;
  config.nPresets = 1;
  // The tests expect this to give no audio input bus and one stereo output.
  config.channelIOStr = "0-2";
  config.pluginName = "Recorder";
  config.productName = "Recorder";
  config.mfrName = "Pelmor";
  config.vendorVersion = iplug::MakeVersion(1, 2, 3);
  config.uniqueID = iplug::FourCharCode("Rcrd");
  config.mfrID = iplug::FourCharCode("PlMr");
  config.plugDoesMidiIn = true;
  config.plugDoesChunks = true;
  config.plugType = iplug::kInstrument;
  config.plugHasUI = withEditor;
  config.plugWidth = 1024;
  config.plugHeight = 620;
  config.plugHostResize = true;
  config.plugMinWidth = 800;
  config.plugMaxWidth = 8192;
  config.plugMinHeight = 620;
  config.plugMaxHeight = 8192;
  return config;
}

} // namespace

RecordingPlug::RecordingPlug(bool withEditor) : iplug::Plugin(iplug::InstanceInfo{}, MakeConfig(withEditor))
{
  // The range 0..100 with a default of 100 gives a default normalised value of 1.0, and the 0.01
  // step is the grid the exact-readback tests use.
  GetParam(kGain)->InitDouble("Gain", 100.0, 0.0, 100.0, 0.01, "%");
  GetParam(kMode)->InitEnum("Mode", 0, {"Soft", "Hard", "Off"}, iplug::IParam::kFlagCannotAutomate);
  if (withEditor)
  {
    mMakeGraphicsFunc = [this] { return iplug::igraphics::MakeGraphics(*this, 1024, 620, 60); };
    mLayoutFunc = [](iplug::igraphics::IGraphics*) {};
  }
}

void RecordingPlug::OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset)
{
  // The value is read at call time, so it is the plain value after the change.
  paramChanges.push_back({paramIdx, source, sampleOffset, std::this_thread::get_id(), GetParam(paramIdx)->Value()});
}

void RecordingPlug::ProcessBlock(double**, double** outputs, int nFrames)
{
  // Recorded before any output is written, so a 0-frame block is still recorded.
  blocks.push_back({nFrames, GetTempo(), NChannelsConnected(iplug::kOutput)});
  const double values[2] = {0.25, -0.5};
  // Only connected channels are written; values has one entry for each of the two outputs.
  for (int c = 0; c < NChannelsConnected(iplug::kOutput); ++c)
    for (int s = 0; s < nFrames; ++s)
      outputs[c][s] = values[c];
}

RecordingPlug::MainThreadCode::MainThreadCode(const RecordingPlug& plug) : mPlug(plug)
{
  // fetch_add returns the count before this entry, so a nonzero result means other marked code was
  // already running; the counters are mutable so the const SerializeState can hold a mark.
  if (mPlug.mInMainThreadCode.fetch_add(1) != 0)
    ++mPlug.overlaps;
}

RecordingPlug::MainThreadCode::~MainThreadCode()
{
  mPlug.mInMainThreadCode.fetch_sub(1);
}

void RecordingPlug::OnIdle()
{
  const MainThreadCode mark(*this);
  resetsAtLastIdle.store(resets.load());
  if (std::this_thread::get_id() != mMadeOn)
    ++idlesElsewhere;
  // The pause widens the time a concurrent marked call has to overlap with this one.
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  ++idles;
}

int RecordingPlug::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  const MainThreadCode mark(*this);
  ++restores;
  return Plugin::UnserializeState(chunk, startPos);
}

bool RecordingPlug::SerializeState(iplug::IByteChunk& chunk) const
{
  const MainThreadCode mark(*this);
  return Plugin::SerializeState(chunk);
}

void RecordingPlug::OnReset()
{
  const MainThreadCode mark(*this);
  ++resets;
  resetRate = GetSampleRate();
  resetBlockSize = GetBlockSize();
  resetOffline = GetRenderingOffline();
}

ComponentRig::ComponentRig(bool hostRunLoop, bool withEditor)
  : context(hostRunLoop ? &runLoop : nullptr),
    mComponent(new iplug::vst3::VST3Component(std::make_unique<RecordingPlug>(withEditor)))
{
  mComponent->initialize(&context);
  mComponent->setComponentHandler(&handler);
}

ComponentRig::~ComponentRig()
{
  mComponent->terminate();
  mComponent->release();
}

tresult ComponentRig::Setup(double sampleRate, int maxBlock, int32 mode, int32 sampleSize)
{
  ProcessSetup setup{mode, sampleSize, maxBlock, sampleRate};
  const tresult result = mComponent->setupProcessing(setup);
  // Activation and processing are switched on even when setupProcessing refused; the caller only
  // gets that refusal as the result.
  mComponent->setActive(true);
  mComponent->setProcessing(true);
  return result;
}

tresult ComponentRig::Process(int numSamples, IParameterChanges* changes, IEventList* events, ProcessContext* processContext,
                              int32 sampleSize)
{
  float* channels32[2];
  double* channels64[2];
  for (int c = 0; c < 2; ++c)
  {
    // 9 is neither output value nor silence, so a frame left untouched shows in the tests.
    out32[c].assign(static_cast<size_t>(numSamples), 9.f);
    out64[c].assign(static_cast<size_t>(numSamples), 9.0);
    channels32[c] = out32[c].data();
    channels64[c] = out64[c].data();
  }
  AudioBusBuffers output;
  output.numChannels = 2;
  // Only the buffer array of the requested sample size is handed over.
  if (sampleSize == kSample64)
    output.channelBuffers64 = channels64;
  else
    output.channelBuffers32 = channels32;
  ProcessData data;
  // Always realtime here, whatever mode Setup was given.
  data.processMode = kRealtime;
  data.symbolicSampleSize = sampleSize;
  data.numSamples = numSamples;
  data.numOutputs = 1;
  data.outputs = &output;
  data.inputParameterChanges = changes;
  data.inputEvents = events;
  data.processContext = processContext;
  return mComponent->process(data);
}

} // namespace vst3test

namespace iplug {

// The factory's plug-in in this test program.
Plugin* MakePlug(const InstanceInfo&)
{
  // The InstanceInfo is ignored and the plug-in is made without an editor.
  return new vst3test::RecordingPlug();
}

} // namespace iplug
