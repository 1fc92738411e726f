// The export mix: a rendered riser and the trimmed hit laid out as playback
// lays them out, in one interleaved stereo buffer ready to be written.
#pragma once

#include "engine/types.h"

namespace mokan {

// Mixes riser and hit into result at the riser's rate (rounded to an integer):
// the riser from frame 0, with a linear fade-in over the first
// riserFrames * fadeInFraction frames of its body, and the hit from frame
// max(0, riserFrames - crossfadeHalfFrames), sample for sample whatever its own
// rate. Both are scaled by their own gain and by masterGain clamped to 0..1.
// The result is emptied first; false (result left empty) when either input has
// no frames or no positive rate, its channels differ in length, the riser's
// rate rounds to 0 or beyond int, or the mix would be longer than an int frame
// count can hold.
bool RenderNormalExport(const RiserData& riser, const SampleData& hit, const ExportRenderConfig& config,
                        ExportRenderData& result);

} // namespace mokan
