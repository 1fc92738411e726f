// Helpers shared by the benchmarks: the test hits, waiting for the engine,
// the process's live heap, processor time and page faults.
#pragma once

#include "engine/processor.h"
#include "engine/types.h"

#include <cstdint>
#include <memory>

namespace mokan::bench {

// A stereo hit: a 110 Hz tone over noise, left and right different. A decaying
// hit falls by exp(-6) over its length (the 1 s benchmark hit); otherwise the
// level holds to the end, so the reverb's silence trim keeps all of it.
std::shared_ptr<SampleData> MakeHit(double rate, double seconds, bool decaying);

// Returns once every request has finished and every render worker has exited.
void WaitUntilIdle(MokanProcessor& engine);

// Bytes the process has allocated with malloc and operator new and not yet
// freed, in every allocator arena and in blocks mapped on their own.
int64_t LiveHeapBytes();

// Processor time (user and system) of all threads of this process, and of
// its children that have ended and been waited for, in seconds.
double ProcessCpuSeconds();
double ChildrenCpuSeconds();

// Minor page faults of the whole process, for benchmarks whose cost is partly
// fresh memory: each first touch of a newly mapped page is one fault.
int64_t ProcessMinorPageFaults();

} // namespace mokan::bench
