// MOKAN's whole editor in its window as a user meets it: tooltips read inside
// their boxes, a window the window manager made smaller than the editor's
// minimum shows the editor from its top-left corner and takes clicks where it
// shows the buttons, and files dragged over the window are accepted only
// where a drop loads them.
#include "tests/editor_window/whole_editor_fixture.h"

#include "editor/links.h"
#include "editor/palette.h"
#include "framework/graphics/IControl.h"
#include "plugin/control_tags.h"
#include "plugin/preview_command.h"
#include "tests/plugin/mokan_test_access.h"
#include "tests/plugin/sample_jobs_test_support.h"

// Xlib last: its macros (None, Status, Bool) clash with names in the headers above.
#include "framework/platform/X11GLWindow.h"
#include "tests/platform/x_test_support.h"
#include "tests/platform/xdnd_drag_source.h"

#include <algorithm>
#include <string>

namespace editortest {
namespace {

using namespace iplug::igraphics;
using namespace mokan::gui;

using WholeEditorWindowTest = WholeEditorTest;

bool IsLight(const Rgb& c) { return std::min({c[0], c[1], c[2]}) >= 200; }
bool IsDark(const Rgb& c) { return std::max({c[0], c[1], c[2]}) < 100; }

// A tooltip shows 12 pixels right of and 18 below the pointer, 20 pixels
// high; its text must start and end inside its light box, clear of the frame.
TEST_F(WholeEditorWindowTest, ATooltipsTextLiesInsideItsBox)
{
  double now = 1000.0;
  mGraphics->SetClock([&now] { return now; });
  host.Idle();
  const struct
  {
    const char* what;
    int tag;
    const char* text;
  } cases[] = {
      {"release knob", kCtrlTagRiserRelease, "Riser Release"},
      {"logo, near the window's right edge", kCtrlTagLogo, mokan::HomepageTooltip()},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const IRECT target = mGraphics->GetControlWithTag(c.tag)->GetTargetRECT();
    const int x = static_cast<int>(target.MW());
    const int y = static_cast<int>(target.MH());
    mGraphics->OnMouseMove(static_cast<float>(x), static_cast<float>(y), IMouseMod());
    now += IGraphics::kTooltipDelayMs + 100.0;
    mGraphics->ProcessFrame();
    ASSERT_TRUE(mGraphics->IsTooltipShown());
    ASSERT_STREQ(mGraphics->GetShownTooltip(), c.text);
    Capture();
    Save(std::string("tooltip_") + std::to_string(c.tag) + "_x3", std::max(0, x - 200), y, 260, 45, 3);

    // The box: the light run of its row above the text.
    const int top = y + 18;
    int left = std::min(x + 12, mWidth - 1);
    while (left < mWidth - 1 && !IsLight(At(left, top + 2)))
      ++left; // moved left of the pointer near the window's right edge: start from its inside
    ASSERT_TRUE(IsLight(At(left, top + 2)));
    while (left > 0 && IsLight(At(left - 1, top + 2)))
      --left;
    int right = left;
    while (right < mWidth - 1 && IsLight(At(right + 1, top + 2)))
      ++right;
    ASSERT_GT(right - left, 40) << "no tooltip box at the pointer";

    int textPixels = 0;
    int outside = 0;
    for (int row = top + 4; row <= top + 16; ++row)
      for (int column = left; column <= right; ++column)
        if (IsDark(At(column, row)))
        {
          ++textPixels;
          if (column < left + 3 || column > right - 3)
            ++outside;
        }
    EXPECT_GT(textPixels, 20) << "the text is missing";
    EXPECT_EQ(outside, 0) << "text pixels on or next to the box's edges (" << left << " to " << right << ")";
    mGraphics->OnMouseOut();
    now += 1000.0;
  }
}

// With no window manager (or a tiling one) the size hints are ignored and the
// window can be smaller than the editor's 620 pixels: the editor keeps its
// size, its top-left corner at the window's, and a click on what shows as
// the play button plays.
TEST_F(WholeEditorWindowTest, AWindowBelowTheMinimumShowsTheEditorFromItsTopLeftAndTakesClicksWhereItShowsThem)
{
  LoadKick();
  ASSERT_FALSE(mGraphics->GetControlWithTag(kCtrlTagPreviewPlay)->IsDisabled());
  X11GLWindow& native = mWindow->GetNativeWindow();
  mokan::test::InputSender user(native.GetWindow());
  XResizeWindow(user.GetDisplay(), native.GetWindow(), 1024, 500);
  XFlush(user.GetDisplay());
  ASSERT_TRUE(mokan::test::PumpUntil(native, [&] { return native.Height() == 500; }));
  EXPECT_EQ(mGraphics->Height(), 620) << "the editor keeps its smallest size";

  Capture();
  ASSERT_EQ(mHeight, 500);
  Save("editor_in_a_window_500_high");
  const Rgb underButtons = Over(kColorDark.WithAlpha(209), Of(kColorWaveformBg)); // the transport pill
  const PixelPoint shown[] = {
      {"header at the window's top", 350, 350, 2, 2, Of(kColorHeaderBg), 0},
      {"title: gold letters", 10, 140, 12, 42, Of(kColorGold), 2},
      {"waveform card", 7, 7, 150, 150, Of(kColorWaveformBg), 0},
      {"play button: grey body", 442, 442, 217, 217, Over(kColorDarkGrey.WithAlpha(114), underButtons), 2},
      {"play button: gold triangle", 470, 472, 216, 218, Of(kColorGold), 2},
  };
  Check(shown);

  user.Press(Button1, 471, 217);
  user.Release(Button1, 471, 217);
  PreviewCommand command{};
  ASSERT_TRUE(mokan::test::PumpUntil(native, [&] { return MOKANTestAccess::PopPreviewCommand(plug, command); }))
      << "the click on the play button's pixels did not play";
  EXPECT_EQ(command.kind, kPreviewStart);
}

// A drag over the window is told "accepted" only over the controls that load
// a dropped file (the waveform, and the drop target behind everything that
// lets it through); over a knob it is refused, and a drop there loads nothing.
TEST_F(WholeEditorWindowTest, AFileDraggedOverAKnobIsRefusedAndOverTheWaveformAcceptedAndLoaded)
{
  const std::string kick = WriteKick(dir);
  ASSERT_FALSE(kick.empty());
  X11GLWindow& native = mWindow->GetNativeWindow();
  const ::Window window = native.GetWindow();
  auto drag = [&](int x, int y, mokan::test::DragSource::Reply& status, mokan::test::DragSource::Reply& finished,
                  int& dataRequests) {
    mokan::test::DragSource source("file://" + kick + "\r\n");
    source.Enter(window, {"text/uri-list"});
    source.Position(window, x, y);
    ASSERT_TRUE(mokan::test::PumpUntil(native, [&] {
      source.Pump();
      return source.status.has_value();
    }));
    source.Drop(window);
    ASSERT_TRUE(mokan::test::PumpUntil(native, [&] {
      source.Pump();
      return source.finished.has_value();
    }));
    status = *source.status;
    finished = *source.finished;
    dataRequests = source.dataRequests;
  };

  mokan::test::DragSource::Reply status, finished;
  int dataRequests = 0;
  const IRECT knob = mGraphics->GetControlWithTag(kCtrlTagStutterRate)->GetTargetRECT();
  drag(static_cast<int>(knob.MW()), static_cast<int>(knob.MH()), status, finished, dataRequests);
  EXPECT_EQ(status.flags & 1, 0) << "accepted over a knob";
  EXPECT_EQ(status.action, static_cast<Atom>(None));
  EXPECT_EQ(finished.flags & 1, 0) << "a drop on a knob reported as done";
  EXPECT_EQ(dataRequests, 0);
  ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
  EXPECT_EQ(MOKANTestAccess::PendingSample(plug), nullptr) << "a drop on a knob loaded the file";

  drag(300, 150, status, finished, dataRequests);
  EXPECT_EQ(status.flags & 1, 1) << "refused over the waveform";
  EXPECT_EQ(finished.flags & 1, 1) << "a drop on the waveform reported as refused";
  ASSERT_TRUE(mokan_test::WaitForSampleJobs(plug));
  const auto loaded = MOKANTestAccess::PendingSample(plug);
  ASSERT_NE(loaded, nullptr) << "the drop on the waveform loaded nothing";
  EXPECT_EQ(loaded->fileName, "kick.wav");
}

} // namespace
} // namespace editortest
