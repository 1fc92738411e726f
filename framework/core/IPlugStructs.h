// Small records passed between the framework, hosts and the plug-in.
#pragma once

#include "framework/core/IPlugConstants.h"

namespace iplug {

// A parameter index with a value; the queue record of parameter changes.
struct ParamTuple
{
  int idx = kNoParameter;
  double value = 0.0;

  ParamTuple() = default;
  ParamTuple(int paramIdx, double paramValue) : idx(paramIdx), value(paramValue) {}
};

// The host's transport as of the current block. Hosts that give no tempo
// leave the default.
struct ITimeInfo
{
  double mTempo = kDefaultTempo;
  double mSamplePos = -1.0;
  double mPPQPos = -1.0;
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
};

} // namespace iplug
