// The plug-in base a product class derives from, chosen when it is built:
// the VST3 wrapper, the standalone application, or (by default) the
// headless base used by tests. The product's code is the same on all.
#pragma once

#include "framework/core/IPlugConfig.h"

#if defined(MOKAN_API_VST3)
#include "framework/vst3/IPlugVST3.h"
namespace iplug {
using Plugin = IPlugVST3;
}
#elif defined(MOKAN_API_APP)
#include "framework/app/IPlugAPP.h"
namespace iplug {
using Plugin = IPlugAPP;
}
#else
#include "framework/base/IPlugHeadless.h"
namespace iplug {
using Plugin = IPlugHeadless;
}
#endif

namespace iplug {

// The framework's factory: makes the one plug-in object of an instance (or
// of an application run). Defined by the product.
Plugin* MakePlug(const InstanceInfo& info);

} // namespace iplug
