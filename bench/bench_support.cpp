/*
 * Builds the benchmarks' test hits and reads process-wide counters: the engine is waited on by
 * polling, the heap through glibc's mallinfo2, and processor time and minor page faults through
 * getrusage.
 */
#include "bench/bench_support.h"

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace mokan::bench {

std::shared_ptr<SampleData> MakeHit(double rate, double seconds, bool decaying)
{
  auto s = std::make_shared<SampleData>();
  const int frames = static_cast<int>(rate * seconds);
  s->left.resize(static_cast<size_t>(frames));
  s->right.resize(static_cast<size_t>(frames));
  uint32_t noise = 1;
  for (int i = 0; i < frames; ++i)
  {
    // The generator starts from the same seed on every call, so two hits of the same rate and
    // length are identical.
    noise = noise * 1664525u + 1013904223u;
    const float env = decaying ? std::exp(-6.0f * i / frames) : 0.5f;
    const float tone = std::sin(2.0f * 3.14159265f * 110.0f * i / static_cast<float>(rate));
    // The top 24 bits, 0 to 2^24 - 1, divided by 2^23 give 0 up to 2, so hiss lies in [-1, 1).
    const float hiss = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
    s->left[static_cast<size_t>(i)] = env * (0.6f * tone + 0.3f * hiss);
    // Subtracting the hiss here makes the two channels differ.
    s->right[static_cast<size_t>(i)] = env * (0.6f * tone - 0.3f * hiss);
  }
  s->sampleRate = rate;
  s->numChannels = 2;
  return s;
}

void WaitUntilIdle(MokanProcessor& engine)
{
  // Polls every 200 µs until the engine is not rendering and no worker is running.
  while (engine.isRendering() || engine.activeWorkerCount() != 0)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

int64_t LiveHeapBytes()
{
  const struct mallinfo2 info = mallinfo2();
  // In-use arena bytes plus bytes in blocks mapped on their own.
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

namespace {

double CpuSeconds(int who)
{
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

double ProcessCpuSeconds()
{
  return CpuSeconds(RUSAGE_SELF);
}

double ChildrenCpuSeconds()
{
  return CpuSeconds(RUSAGE_CHILDREN);
}

int64_t ProcessMinorPageFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

} // namespace mokan::bench
