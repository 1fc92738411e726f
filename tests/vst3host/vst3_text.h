// UTF-16 text of the VST3 interfaces as UTF-8 (the host's checks compare
// with UTF-8 constants).
#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <string>

namespace vst3host {

std::string ToUTF8(const Steinberg::char16* text, int maxUnits);

} // namespace vst3host
