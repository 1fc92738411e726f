// Samples and waits shared by the riser engine's tests.
#pragma once

#include "engine/processor.h"
#include "tests/engine/processor_test_access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace mokan::test {

// A sample of `frames` frames at `rate` Hz: a decaying noise burst, loud enough
// that the reverb leaves a tail.
inline std::shared_ptr<SampleData> MakeHit(int frames, double rate)
{
  auto s = std::make_shared<SampleData>();
  s->left.resize(frames);
  s->right.resize(frames);
  uint32_t noise = 12345;
  for (int i = 0; i < frames; ++i)
  {
    noise = noise * 1664525u + 1013904223u;
    const float v = (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f) * std::exp(-8.0f * i / frames);
    s->left[i] = 0.8f * v;
    s->right[i] = -0.6f * v;
  }
  s->sampleRate = rate;
  s->numChannels = 2;
  s->filePath = "/tmp/hit.wav";
  s->fileName = "hit.wav";
  return s;
}

inline std::shared_ptr<SampleData> MakeConstant(int frames, double rate, float value)
{
  auto s = std::make_shared<SampleData>();
  s->left.assign(frames, value);
  s->right.assign(frames, value);
  s->sampleRate = rate;
  s->numChannels = 1;
  return s;
}

// Waits (generously, against hangs) until condition holds; false on timeout.
template <typename Condition>
bool WaitUntil(Condition condition)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits (with a generous deadline against hangs) until every request has finished.
inline void WaitIdle(MokanProcessor& engine)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline)
  {
    if (!engine.isRendering() && engine.activeWorkerCount() == 0)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  FAIL() << "engine did not become idle";
}

// Frames in the engine's cache; 0 when it holds none.
inline size_t CachedFrames(MokanProcessor& engine)
{
  const auto cache = MokanProcessorTestAccess::Cache(engine);
  return cache.first ? cache.first->size() : 0;
}

// Small, fast settings: low rate and a short riser keep the renders cheap.
inline void UseFastSettings(MokanProcessor& engine, double rate = 8000.0)
{
  engine.setSampleRate(rate);
  engine.setBPM(240.0, false);
  engine.setRiserLength(0.5, false);
}

} // namespace mokan::test
