// Hit samples derived from a loaded sample: the hit at the host rate that the
// player uses, and the trimmed slice that the export mixes. Neither changes
// the source.
#pragma once

#include "engine/types.h"

#include <memory>

// The hit the player uses for source at hostSampleRate: a new sample
// resampled to the host rate when that is a finite positive rate more than
// 0.5 Hz away from the source's; otherwise the source itself, shared (loaded
// samples are never changed), keeping its own rate. Applies no fade: the
// player fades the edges of the hit's region as it reads them. Null when
// source is not a valid sample or the resampled copy would not fit an int
// frame count.
std::shared_ptr<mokan::SampleData> BuildPlaybackSampleFromSource(
    const std::shared_ptr<mokan::SampleData>& source, double hostSampleRate);

// The frames [range.startFrame, range.endFrame) of source as a sample of its
// own, with 5 ms fades from and to silence at both ends (each at most half the
// slice). Null when source is not a valid sample, the range is empty, or the
// range reaches outside the source.
std::shared_ptr<mokan::SampleData> BuildTrimmedSampleCopy(const std::shared_ptr<mokan::SampleData>& source,
                                                          const mokan::TrimRangeFrames& range);
