// Frames drawn while nothing but the playhead (or a dragged handle) changes
// must not allocate: the peaks are reduced once, in the setters, and the
// drawing scratch keeps its size. This binary counts every operator new made
// by the test's own thread while counting is on. (The stock vector knob is
// left out: the framework formats its value text anew on every frame.)
//
// The sanitizers bring allocators of their own that this replacement would
// bypass: under them the test is skipped.
#include "tests/editor/editor_test_support.h"

#include "editor/hit_preview_control.h"
#include "editor/icon_button_control.h"
#include "editor/palette.h"
#include "editor/waveform_control.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOKAN_COUNT_NEW 0
#else
#define MOKAN_COUNT_NEW 1
#endif

#if MOKAN_COUNT_NEW
// The replacements below pair malloc with free; GCC cannot see that through
// the inlined standard containers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool tCounting = false;
thread_local int tNews = 0;
} // namespace

void* operator new(std::size_t size)
{
  if (tCounting)
    ++tNews;
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace editortest {
namespace {

using namespace mokan::gui;

TEST(SteadyDrawing, FramesOfAPlayingRiserAndADraggedTrimAllocateNothing)
{
#if !MOKAN_COUNT_NEW
  GTEST_SKIP() << "allocation counting is off under the sanitizers";
#else
  gfxtest::TestDelegate dlg;
  dlg.mMakeGraphicsFunc = [&dlg] { return MakeGraphics(dlg, 1024, 620, 60, 1.f); };
  IGraphics* g = dlg.OpenHeadless(std::make_unique<NullBackend>());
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
  preview->mEnabled = true;
  g->OnMouseDown(preview->StartHandleX(), 420, IMouseMod(true));
  g->Draw(); // the first frame may grow the scratch and make the static texts

  tCounting = true;
  for (int frame = 0; frame < 20; ++frame)
  {
    waveform->SetPlayhead(frame / 20.f);
    g->OnMouseMove(700 + frame, 420, IMouseMod(true)); // drags the start handle
    g->Draw();
  }
  tCounting = false;
  EXPECT_EQ(tNews, 0);
  EXPECT_GT(preview->mDraftStartMs, 0.0) << "the handle was dragged";
#endif
}

} // namespace
} // namespace editortest
