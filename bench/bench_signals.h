// Signals shared by the benchmarks.
#pragma once

#include "engine/types.h"

#include <memory>

namespace mokan::bench {

// A stereo hit: a 110 Hz tone over noise, left and right different. A decaying
// hit falls by exp(-6) over its length (the 1 s benchmark hit); otherwise the
// level holds to the end, so the reverb's silence trim keeps all of it.
std::shared_ptr<SampleData> MakeHit(double rate, double seconds, bool decaying);

} // namespace mokan::bench
