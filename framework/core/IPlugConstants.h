// Enumerations and constants shared by the framework layer and the plug-in.
#pragma once

namespace iplug {

// Where a parameter change came from.
enum EParamSource
{
  kReset = 0,
  kHost = 1,
  kPresetRecall = 2,
  kUI = 3,
  kDelegate = 4,
  kUnknown = 5
};

// Direction of a channel or bus.
enum ERoute
{
  kInput = 0,
  kOutput = 1
};

// Plug-in kinds as the configuration stores them.
enum EIPlugPluginType
{
  kEffect = 0,
  kInstrument = 1,
  kMIDIEffect = 2
};

// A control or message that belongs to no parameter.
inline constexpr int kNoParameter = -1;

// The idle hook runs on the main thread at this interval.
inline constexpr int kIdleTimerMs = 20;

// Values the processor reports until a host sets them.
inline constexpr double kDefaultSampleRate = 44100.0;
inline constexpr int kDefaultBlockSize = 1024;
inline constexpr double kDefaultTempo = 120.0;

} // namespace iplug
