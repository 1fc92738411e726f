// Hit samples derived from a loaded sample: the copy at the host rate that the
// player uses, and the trimmed slice that the export mixes. Both return a new
// object and leave the source untouched.
#pragma once

#include "engine/types.h"

#include <memory>

// A copy of source at hostSampleRate: resampled when the host rate is a finite
// positive rate more than 0.5 Hz away from the source's, otherwise an exact copy
// that keeps the source's rate. Applies no fade. Null when source is not a
// valid sample or the resampled copy would not fit an int frame count.
std::shared_ptr<mokan::SampleData> BuildPlaybackSampleFromSource(
    const std::shared_ptr<mokan::SampleData>& source, double hostSampleRate);

// The frames [range.startFrame, range.endFrame) of source as a sample of its
// own, with 5 ms fades from and to silence at both ends (each at most half the
// slice). Null when source is not a valid sample, the range is empty, or the
// range reaches outside the source.
std::shared_ptr<mokan::SampleData> BuildTrimmedSampleCopy(const std::shared_ptr<mokan::SampleData>& source,
                                                          const mokan::TrimRangeFrames& range);
