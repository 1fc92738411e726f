// Frames drawn while nothing but the playhead (or a dragged handle) changes
// must not allocate: the peaks are reduced once, in the setters, and the
// drawing scratch keeps its size. Whole frames and the frames of the frame
// timer, which draw only the parts that changed over a kept frame, alike. The allocation counters of the test support
// count what the test's own thread allocates (skipped under the sanitizers).
// (The stock vector knob is left out: the framework formats its value text
// anew on every frame.)
#include "tests/editor/editor_test_support.h"

#include "editor/hit_preview_control.h"
#include "editor/icon_button_control.h"
#include "editor/palette.h"
#include "editor/waveform_control.h"

#include "tests/support/realtime_counters.h"

namespace editortest {
namespace {

using namespace mokan::gui;

// Draws nothing, as if it kept each frame it drew.
class KeepingBackend : public NullBackend
{
public:
  bool KeepsFrame(int, int, float) const override { return true; }
};

TEST(SteadyDrawing, FramesOfAPlayingRiserAndADraggedTrimAllocateNothing)
{
#if !MOKAN_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocation counting is off under the sanitizers";
#else
  gfxtest::TestDelegate dlg;
  dlg.mMakeGraphicsFunc = [&dlg] { return MakeGraphics(dlg, 1024, 620, 60, 1.f); };
  IGraphics* g = dlg.OpenHeadless(std::make_unique<KeepingBackend>());
  ASSERT_NE(g, nullptr);

  auto* waveform = new mokan::WaveformControl(IRECT(10, 70, 1014, 228));
  auto* preview = new mokan::HitPreviewControl(IRECT(625.6f, 388, 1010, 467));
  g->AttachControl(waveform);
  g->AttachControl(preview);
  g->AttachControl(new IconButtonControl(IRECT(437, 207, 507, 227), IconButtonControl::kIconPlay, kColorGold, nullptr));

  std::vector<float> riser(384000);
  for (size_t i = 0; i < riser.size(); ++i)
    riser[i] = static_cast<float>(i % 200) / 200.f - 0.5f;
  waveform->SetRiserPeaks(riser.data(), 384000);
  waveform->SetHitPeaks(riser.data(), 48000);
  waveform->SetTimeline(380000, 379000, 4000, 427000);
  preview->SetData(riser.data(), 48000, 48000);
  preview->SetTrimmingEnabled(true);
  g->OnMouseDown(preview->StartHandleX(), 420, IMouseMod(true));
  g->Draw(); // the first frames may grow the scratch and make the static texts
  waveform->SetPlayhead(0.f);
  g->OnMouseMove(699, 420, IMouseMod(true));
  g->ProcessFrame();

  int allocations = 0;
  int partFrames = 0; // frames that drew only parts of the window
  {
    mokan::test::CountingScope counting;
    for (int frame = 0; frame < 20; ++frame)
    {
      waveform->SetPlayhead(frame / 20.f);
      g->OnMouseMove(700 + frame, 420, IMouseMod(true)); // drags the start handle
      if (frame % 2 == 0)
        g->Draw();
      else if (g->ProcessFrame() && !g->GetLastFrameAreas().empty())
        ++partFrames;
    }
    allocations = counting.Allocations();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(partFrames, 10);
  EXPECT_GT(preview->GetDraftStartMs(), 0.0) << "the handle was dragged";
#endif
}

} // namespace
} // namespace editortest
