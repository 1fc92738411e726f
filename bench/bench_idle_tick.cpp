// The idle tick with MOKAN's editor open (drawing nothing): every 20 ms on
// the main thread.
//   BM_IdleTickNothingChanged  riser, hit and sample shown already: the tick
//                              compares and writes nothing
//   BM_IdleTickNewRiser        a new 16-beat riser at 120 beats per minute and
//                              48 kHz (with a 500 ms tail) on every tick: its
//                              mono mix and peak reduction, the timeline and
//                              the release limit
#include "editor/editor.h"
#include "framework/base/HeadlessHost.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/NullBackend.h"
#include "plugin/MOKAN.h"
#include "tests/plugin/mokan_test_access.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kRate = 48000;
constexpr int kBodyFrames = 16 * kRate / 2; // 16 beats of 0.5 s
constexpr int kTailFrames = kRate / 2;
constexpr int kHitFrames = kRate / 2;

std::shared_ptr<mokan::RiserData> MakeRiser(float seed)
{
  auto riser = std::make_shared<mokan::RiserData>();
  riser->left.resize(kBodyFrames + kTailFrames);
  riser->right.resize(kBodyFrames + kTailFrames);
  for (size_t i = 0; i < riser->left.size(); ++i)
  {
    const float t = static_cast<float>(i) / kBodyFrames;
    riser->left[i] = t * std::sin(seed + 0.01f * static_cast<float>(i));
    riser->right[i] = t * std::cos(seed + 0.013f * static_cast<float>(i));
  }
  riser->sampleRate = kRate;
  riser->riserFrames = kBodyFrames;
  riser->crossfadeHalfFrames = 120;
  riser->releaseFrames = kTailFrames;
  riser->tailFrames = kTailFrames;
  riser->sampleVersion = 1;
  return riser;
}

std::shared_ptr<mokan::SampleData> MakeHit()
{
  auto hit = std::make_shared<mokan::SampleData>();
  hit->left.resize(kHitFrames);
  hit->right.resize(kHitFrames);
  for (int i = 0; i < kHitFrames; ++i)
  {
    hit->left[static_cast<size_t>(i)] = std::exp(-i / 6000.f) * std::sin(0.02f * static_cast<float>(i));
    hit->right[static_cast<size_t>(i)] = hit->left[static_cast<size_t>(i)];
  }
  hit->sampleRate = kRate;
  hit->numChannels = 2;
  hit->fileName = "kick.wav";
  return hit;
}

// A plug-in at 48 kHz with its editor open and a riser and hit in use.
struct OpenEditor
{
  OpenEditor()
  {
    host.Reset(kRate, 512);
    mokan::InstallEditor(plug);
    plug.OpenHeadless(std::make_unique<iplug::igraphics::NullBackend>());
    MOKANTestAccess::SetPlayback(plug, MakeRiser(1.f), hit, 0, kHitFrames, 1);
    host.Idle(); // shows them
  }
  ~OpenEditor() { plug.CloseWindow(); }

  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host{plug};
  std::shared_ptr<mokan::SampleData> hit = MakeHit();
};

void BM_IdleTickNothingChanged(benchmark::State& state)
{
  OpenEditor editor;
  for (auto _ : state)
    editor.host.Idle();
}
BENCHMARK(BM_IdleTickNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_IdleTickNewRiser(benchmark::State& state)
{
  OpenEditor editor;
  // Two risers taking turns: each tick sees another object than the last.
  const std::shared_ptr<mokan::RiserData> risers[] = {MakeRiser(2.f), MakeRiser(3.f)};
  int turn = 0;
  for (auto _ : state)
  {
    MOKANTestAccess::SetPlayback(editor.plug, risers[turn], editor.hit, 0, kHitFrames, 1);
    turn = 1 - turn;
    editor.host.Idle();
  }
}
BENCHMARK(BM_IdleTickNewRiser)->Unit(benchmark::kMicrosecond);

} // namespace
