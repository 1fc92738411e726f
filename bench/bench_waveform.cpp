// The waveform timeline while a 16-beat riser plays: one frame of the view
// (1004 pixels wide, as in the 1024 x 620 editor) for a riser of 16 beats at
// 120 beats per minute and 48 kHz with a 500 ms tail and a 500 ms hit, with
// the playhead moving. Drawing only reads the stored peaks; the reduction of
// the signal to peaks, which runs once per new riser or hit, is measured on
// its own for comparison.
//   BM_WaveformFrame/0  the view's own work, drawn into a back end that draws nothing
//   BM_WaveformFrame/1  drawn by NanoVG into an X window's GL frame buffer and
//                       finished (needs DISPLAY; software GL under Xvfb)
#include "editor/waveform_control.h"
#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/NullBackend.h"

#if defined(MOKAN_BENCH_WITH_WINDOW)
#include "framework/platform/PlatformServices.h"
#include "framework/platform/X11GLWindow.h"
#include "framework/platform/X11PlatformWindow.h"
#include <GL/gl.h>
#include <X11/Xlib.h>
#endif

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace iplug::igraphics;

constexpr int kBodyFrames = 16 * 24000; // 16 beats of 0.5 s at 48 kHz
constexpr int kTailFrames = 24000;
constexpr int kHitFrames = 24000;
constexpr int kHitStart = kBodyFrames - 120;
const IRECT kWaveformRect(10, 70, 1014, 228);

std::vector<float> Swell(int frames)
{
  std::vector<float> signal(static_cast<size_t>(frames));
  unsigned state = 1u;
  for (int i = 0; i < frames; ++i)
  {
    state = state * 1664525u + 1013904223u;
    const float noise = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.f;
    const float t = static_cast<float>(i) / static_cast<float>(frames);
    signal[static_cast<size_t>(i)] = t * t * noise;
  }
  return signal;
}

class BenchEditor : public IGEditorDelegate
{
public:
  BenchEditor() : IGEditorDelegate(0)
  {
    mMakeGraphicsFunc = [this] { return MakeGraphics(*this, 1024, 620, 60, 1.f); };
    mLayoutFunc = [](IGraphics* g) {
      if (g->NControls() == 0)
        g->AttachControl(new mokan::WaveformControl(kWaveformRect));
    };
  }
};

mokan::WaveformControl& FeedWaveform(IGraphics& g, const std::vector<float>& riser, const std::vector<float>& hit)
{
  auto& view = *static_cast<mokan::WaveformControl*>(g.GetControl(0));
  view.SetRiserPeaks(riser.data(), static_cast<int>(riser.size()));
  view.SetHitPeaks(hit.data(), static_cast<int>(hit.size()));
  view.SetTimeline(kBodyFrames, kHitStart, kTailFrames, kBodyFrames + kTailFrames);
  view.mFadeIn = 0.25f;
  return view;
}

void BM_WaveformFrame(benchmark::State& state)
{
  const bool nanovg = state.range(0) != 0;
  const std::vector<float> riser = Swell(kBodyFrames + kTailFrames);
  const std::vector<float> hit = Swell(kHitFrames);
  BenchEditor editor;
  IGraphics* g = nullptr;
  std::function<void()> finish = [] {};
  if (!nanovg)
  {
    g = editor.OpenHeadless(std::make_unique<NullBackend>());
  }
  else
  {
#if defined(MOKAN_BENCH_WITH_WINDOW)
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
    {
      state.SkipWithError("no X display: run under xvfb-run");
      return;
    }
    // One connection held for the whole run: Xvfb resets (and refuses
    // connections for a moment) whenever its last client leaves.
    static Display* const keepServer = XOpenDisplay(nullptr);
    (void)keepServer;
    InstallPlatformServices();
    if (editor.OpenWindow(nullptr) != nullptr)
      g = editor.GetUI();
    if (g != nullptr)
    {
      X11PlatformWindow* window = X11PlatformWindow::Of(*g);
      window->GetNativeWindow().MakeCurrent();
      finish = [] { glFinish(); };
    }
#else
    state.SkipWithError("built without the window system");
    return;
#endif
  }
  if (g == nullptr)
  {
    state.SkipWithError("no editor");
    return;
  }
  mokan::WaveformControl& view = FeedWaveform(*g, riser, hit);
  g->Draw(); // the first frame also builds GL programs, the font atlas and the drawing scratch
  finish();

  int frame = 0;
  for (auto _ : state)
  {
    view.SetPlayhead(static_cast<float>(frame++ % 600) / 600.f);
    g->Draw();
    finish();
  }
  state.SetLabel(nanovg ? "NanoVG on GL" : "no back end");
  editor.CloseWindow();
}
BENCHMARK(BM_WaveformFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WaveformReduceNewRiser(benchmark::State& state)
{
  const std::vector<float> riser = Swell(kBodyFrames + kTailFrames);
  mokan::WaveformControl view(kWaveformRect);
  for (auto _ : state)
    view.SetRiserPeaks(riser.data(), static_cast<int>(riser.size()));
}
BENCHMARK(BM_WaveformReduceNewRiser)->Unit(benchmark::kMicrosecond);

} // namespace
