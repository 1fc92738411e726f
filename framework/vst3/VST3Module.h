// The module's entry points and the state it keeps for all instances: the
// factory and the host context the host gave it.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace iplug::vst3 {

// The context the host passed to IPluginFactory3::setHostContext, or null.
Steinberg::FUnknown* GetFactoryHostContext();

// How long module exit waits for background jobs still running.
inline constexpr int kModuleExitJobWaitMs = 10000;

} // namespace iplug::vst3
