// The waveform timeline while a 16-beat riser plays: one frame of the view
// (1004 pixels wide, as in the 1024 x 620 editor) for a riser of 16 beats at
// 120 beats per minute and 48 kHz with a 500 ms tail and a 500 ms hit, with
// the playhead moving. Drawing only reads the stored peaks; the reduction of
// the signal to peaks, which runs once per new riser or hit, is measured on
// its own for comparison.
//   BM_WaveformFrame/0  a whole frame of the view's own work, drawn into a
//                       back end that draws nothing
//   BM_WaveformFrame/1  a whole frame drawn by NanoVG into an X window's GL
//                       frame buffer and finished (needs DISPLAY; software GL
//                       under Xvfb)
//   BM_WaveformFrame/2  the same with one stroke per column line, as the back
//                       end drew before it gathered lines
//   BM_WaveformPlayingFrame  what the window's frame timer draws while the
//                       riser plays: the playhead moved and nothing else, so
//                       only the strips it left and reached are drawn again
//                       (NanoVG on GL, as /1)
//   BM_EditorFrame/0, /1  the same two in MOKAN's whole editor with a kick
//                       loaded and its riser playing: a whole frame, and a
//                       playing frame
#include "editor/editor.h"
#include "editor/waveform_control.h"
#include "framework/base/HeadlessHost.h"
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

#include "plugin/MOKAN.h"
#include "plugin/control_tags.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <thread>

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
  view.SetGains(1.f, 1.f, 0.25f);
  return view;
}

// Opens the editor's window on the X display with its NanoVG back end; null,
// with the reason given to the benchmark, when there is none.
IGraphics* OpenOnGL(IGEditorDelegate& editor, benchmark::State& state, bool gatherLines = true)
{
#if defined(MOKAN_BENCH_WITH_WINDOW)
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0')
  {
    state.SkipWithError("no X display: run under xvfb-run");
    return nullptr;
  }
  // One connection held for the whole run: Xvfb resets (and refuses
  // connections for a moment) whenever its last client leaves.
  static Display* const keepServer = XOpenDisplay(nullptr);
  (void)keepServer;
  InstallPlatformServices();
  if (editor.OpenWindow(nullptr) == nullptr || editor.GetUI() == nullptr)
  {
    state.SkipWithError("no editor window");
    return nullptr;
  }
  X11PlatformWindow* window = X11PlatformWindow::Of(*editor.GetUI());
  window->GetNativeWindow().MakeCurrent();
  window->GetNanoVGBackend().SetLineGathering(gatherLines);
  return editor.GetUI();
#else
  state.SkipWithError("built without the window system");
  return nullptr;
#endif
}

// Waits for the GL to finish drawing, so that a frame's time is all of it.
void FinishGL()
{
#if defined(MOKAN_BENCH_WITH_WINDOW)
  glFinish();
#endif
}

void BM_WaveformFrame(benchmark::State& state)
{
  const bool nanovg = state.range(0) != 0;
  const bool gatherLines = state.range(0) == 1;
  const std::vector<float> riser = Swell(kBodyFrames + kTailFrames);
  const std::vector<float> hit = Swell(kHitFrames);
  BenchEditor editor;
  IGraphics* g = nanovg ? OpenOnGL(editor, state, gatherLines) : editor.OpenHeadless(std::make_unique<NullBackend>());
  if (g == nullptr)
    return;
  mokan::WaveformControl& view = FeedWaveform(*g, riser, hit);
  g->Draw(); // the first frame also builds GL programs, the font atlas and the drawing scratch
  FinishGL();

  int frame = 0;
  for (auto _ : state)
  {
    view.SetPlayhead(static_cast<float>(frame++ % 600) / 600.f);
    g->Draw();
    FinishGL();
  }
  state.SetLabel(!nanovg ? "no back end" : (gatherLines ? "NanoVG on GL" : "NanoVG on GL, a stroke per line"));
  editor.CloseWindow();
}
BENCHMARK(BM_WaveformFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_WaveformPlayingFrame(benchmark::State& state)
{
  const std::vector<float> riser = Swell(kBodyFrames + kTailFrames);
  const std::vector<float> hit = Swell(kHitFrames);
  BenchEditor editor;
  IGraphics* g = OpenOnGL(editor, state);
  if (g == nullptr)
    return;
  mokan::WaveformControl& view = FeedWaveform(*g, riser, hit);
  g->Draw();
  FinishGL();

  // 16 beats at 120 beats per minute cross the view in 8 s: at 60 frames a
  // second the playhead moves two pixels a frame.
  int frame = 0;
  int drawn = 0;
  for (auto _ : state)
  {
    view.SetPlayhead(static_cast<float>(frame++ % 480) / 480.f);
    drawn += g->ProcessFrame() ? 1 : 0;
    FinishGL();
  }
  if (drawn != frame)
    state.SkipWithError("a frame was not drawn");
  state.SetLabel("NanoVG on GL");
  editor.CloseWindow();
}
BENCHMARK(BM_WaveformPlayingFrame)->Unit(benchmark::kMicrosecond);

// Half a second of a stereo kick at 48 kHz, written for the editor to load.
std::string WriteKick(const mokan::test::TempDir& folder)
{
  std::vector<float> left(24000);
  std::vector<float> right(24000);
  double phase = 0.0;
  for (size_t i = 0; i < left.size(); ++i)
  {
    const double t = static_cast<double>(i) / 48000.0;
    phase += 2.0 * M_PI * (50.0 + 150.0 * std::exp(-t / 0.03)) / 48000.0;
    left[i] = static_cast<float>(0.9 * std::exp(-t / 0.12) * std::sin(phase));
    right[i] = static_cast<float>(0.9 * std::exp(-t / 0.12) * std::sin(phase + 0.2));
  }
  const std::string path = folder.file("kick.wav");
  return mokan::test::WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, {left, right}, 48000) ? path : "";
}

void BM_EditorFrame(benchmark::State& state)
{
  const bool playing = state.range(0) != 0;
  MOKAN plug{iplug::InstanceInfo{}};
  mokan::InstallEditor(plug);
  iplug::HeadlessHost host{plug};
  host.Reset(48000, 512);
  host.SetTempo(120.0);
  IGraphics* g = OpenOnGL(plug, state);
  if (g == nullptr)
    return;
  mokan::test::TempDir folder;
  plug.LoadSampleFromFile(WriteKick(folder).c_str(), false);
  // The load and the render run on workers; the player takes the riser up
  // between blocks.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((plug.HasPendingRender() || !plug.HasReadyPreviewExportData()) && std::chrono::steady_clock::now() < giveUp)
  {
    host.ProcessBlock(512);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  host.QueueMidi(iplug::IMidiMsg::NoteOn(0, 0, 60, 110));
  host.Render(48000);
  host.Idle();
  auto* view = dynamic_cast<mokan::WaveformControl*>(g->GetControlWithTag(kCtrlTagWaveform));
  if (view == nullptr || view->GetRiserPeaks().numPixels == 0 || view->GetPlayhead() < 0.f)
  {
    state.SkipWithError("no riser playing in the editor");
    plug.CloseWindow();
    return;
  }
  g->Draw();
  FinishGL();

  // The playhead moves on by about 1.6 pixels a frame, and back every 120 frames.
  const float start = view->GetPlayhead();
  int frame = 0;
  int notDrawn = 0;
  double drawn = 0.0; // pixels of the window drawn again
  for (auto _ : state)
  {
    view->SetPlayhead(start + static_cast<float>(1 + frame++ % 120) / 480.f * (1.f - start));
    if (playing)
      notDrawn += g->ProcessFrame() ? 0 : 1;
    else
      g->Draw();
    FinishGL();
    if (g->GetLastFrameAreas().empty())
      drawn += g->Width() * g->Height();
    for (const IRECT& area : g->GetLastFrameAreas())
      drawn += area.W() * area.H();
  }
  if (notDrawn > 0)
    state.SkipWithError("a frame was not drawn");
  state.counters["pixels drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
  state.SetLabel(playing ? "MOKAN's editor on NanoVG on GL, a playing frame"
                         : "MOKAN's editor on NanoVG on GL, a whole frame");
  plug.CloseWindow();
}
BENCHMARK(BM_EditorFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WaveformReduceNewRiser(benchmark::State& state)
{
  const std::vector<float> riser = Swell(kBodyFrames + kTailFrames);
  mokan::WaveformControl view(kWaveformRect);
  for (auto _ : state)
    view.SetRiserPeaks(riser.data(), static_cast<int>(riser.size()));
}
BENCHMARK(BM_WaveformReduceNewRiser)->Unit(benchmark::kMicrosecond);

} // namespace
