// The hit preview: which handle a point picks, the drag arithmetic of the two
// trims (no crossing, the minimum region, clamping outside the control, whole
// milliseconds), when commits fire, the states without a sample or with one
// too short to trim, and what the view draws for them.
#include "tests/editor/editor_test_support.h"

#include "editor/hit_preview_control.h"
#include "editor/palette.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace editortest {
namespace {

using namespace mokan::gui;
using mokan::HitPreviewControl;

// 400 pixels for a sample of one second: 2.5 ms a pixel.
const IRECT kBounds(600, 400, 1000, 480);
constexpr float kMidY = 440.f;
constexpr float kL = 600.f;
constexpr float kR = 1000.f;

class HitPreviewTest : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    view = Attach(new HitPreviewControl(kBounds));
    view->mCommitFunc = [this](double start, double end) { commits.emplace_back(start, end); };
  }

  // Shows a sample of frames frames at rate holding a slow sine, with the
  // committed trims, and enables trimming as the idle handler does: when the
  // sample is longer than the 10 ms minimum region.
  void Load(int frames, double rate, double trimStartMs, double trimEndMs)
  {
    signal.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
      signal[static_cast<size_t>(i)] = 0.8f * static_cast<float>(std::sin(i * 0.001));
    view->SetData(signal.data(), frames, rate);
    view->SetCommittedTrims(trimStartMs, trimEndMs);
    view->SetTrimmingEnabled(frames > std::max(1.0, std::ceil(rate * 10.0 / 1000.0)));
  }

  // The x of a position in ms of the one-second sample.
  static float XAtMs(double ms) { return kL + static_cast<float>(ms / 2.5); }

  HitPreviewControl* view = nullptr;
  std::vector<float> signal;
  std::vector<std::pair<double, double>> commits;
};

using Commits = std::vector<std::pair<double, double>>;

TEST_F(HitPreviewTest, APointPicksTheNearerHandleWithinTenPixelsAndOnATieTheOneThatCanMove)
{
  Load(48000, 48000, 0, 0);
  EXPECT_FLOAT_EQ(view->StartHandleX(), kL);
  EXPECT_FLOAT_EQ(view->EndHandleX(), kR);
  struct Case
  {
    float x, y;
    int expected;
  };
  const Case cases[] = {
      {kL, kMidY, HitPreviewControl::kHandleStart},     {kL + 9, kMidY, HitPreviewControl::kHandleStart},
      {kL + 11, kMidY, HitPreviewControl::kHandleNone}, {kR - 10, kMidY, HitPreviewControl::kHandleEnd},
      {kL + 5, 400, HitPreviewControl::kHandleStart},   {kL + 5, 480, HitPreviewControl::kHandleStart},
      {kL + 5, 399, HitPreviewControl::kHandleNone},    {kL + 5, 481, HitPreviewControl::kHandleNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view->HitTestHandle(c.x, c.y), c.expected) << c.x << ", " << c.y;

  // Handles within 10 pixels of each other: the nearer one wins; half-way
  // between them, the one that can move towards the point.
  struct Squeezed
  {
    const char* name;
    double trimStart, trimEnd;
    float offset; // from the start handle
    int expected;
  };
  const Squeezed squeezed[] = {
      {"8 pixels apart, nearer the start", 500, 480, 2, HitPreviewControl::kHandleStart},
      {"8 pixels apart, nearer the end", 500, 480, 6, HitPreviewControl::kHandleEnd},
      {"8 pixels apart, half-way: both can move, the start wins", 500, 480, 4, HitPreviewControl::kHandleStart},
      {"end pulled to the far left, half-way: only the end can move", 0, 990, 2, HitPreviewControl::kHandleEnd},
      {"end pulled to the far left, on the start handle: it is nearer", 0, 990, 0, HitPreviewControl::kHandleStart},
      {"start pulled to the far right, half-way: only the start can move", 990, 0, 2, HitPreviewControl::kHandleStart},
  };
  for (const Squeezed& c : squeezed)
  {
    Load(48000, 48000, c.trimStart, c.trimEnd);
    EXPECT_EQ(view->HitTestHandle(view->StartHandleX() + c.offset, kMidY), c.expected) << c.name;
  }

  view->SetTrimmingEnabled(false);
  EXPECT_EQ(view->HitTestHandle(view->StartHandleX(), kMidY), HitPreviewControl::kHandleNone);
}

// A hit could get stuck: with the end handle dragged to the far left, every
// press near the handles grabbed the start handle, which had no room to move.
// After each of these drags the user sets both trims by dragging from where
// the handles are drawn.
TEST_F(HitPreviewTest, AfterAnyDragBothTrimsCanStillBeSetFromTheHandles)
{
  struct Case
  {
    const char* name;
    int frames; // at 48 kHz
    bool startHandle;
    float toFraction; // of the width; outside 0..1 beyond the edge
    double squeezedStart, squeezedEnd;
    double targetStart, targetEnd;
  };
  const Case cases[] = {
      {"2 s: end handle to the far left", 96000, false, -0.2f, 0, 1990, 500, 500},
      {"2 s: start handle to the far right", 96000, true, 1.2f, 1990, 0, 500, 500},
      {"2 s: end handle 6 px from the start at the left end", 96000, false, 6.f / 400.f, 0, 1970, 500, 500},
      {"2 s: start handle 6 px from the end at the right end", 96000, true, 394.f / 400.f, 1970, 0, 500, 500},
      {"30 s: end handle onto the start handle's pixel", 1440000, false, -0.2f, 0, 29990, 7500, 7500},
      {"30 s: start handle onto the end handle's pixel", 1440000, true, 1.2f, 29990, 0, 7500, 7500},
      {"a tiny sample of 12 ms: end handle to the far left", 576, false, -0.2f, 0, 2, 1, 1},
      {"a tiny sample of 12 ms: start handle to the far right", 576, true, 1.2f, 2, 0, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Load(c.frames, 48000, 0, 0);
    const double totalMs = c.frames * 1000.0 / 48000.0;
    auto xAt = [&](double msFromStart) { return kL + static_cast<float>(msFromStart / totalMs * 400.0); };
    // The right edge itself is just outside the control.
    auto endHandle = [&] { return std::min(view->EndHandleX(), kR - 1); };

    Drag(c.startHandle ? view->StartHandleX() : endHandle(), kMidY, {kL + c.toFraction * 400.f});
    ASSERT_EQ(view->GetTrimStartMs(), c.squeezedStart);
    ASSERT_EQ(view->GetTrimEndMs(), c.squeezedEnd);

    // Each handle dragged from where it is drawn to its target, twice round:
    // the first drag may have to make room for the second.
    for (int round = 0; round < 2; ++round)
    {
      Drag(endHandle(), kMidY, {xAt(totalMs - c.targetEnd)});
      Drag(view->StartHandleX(), kMidY, {xAt(c.targetStart)});
    }
    EXPECT_EQ(view->GetTrimStartMs(), c.targetStart);
    EXPECT_EQ(view->GetTrimEndMs(), c.targetEnd);
  }
}

TEST_F(HitPreviewTest, DragsMoveOneTrimToWholeMillisecondsWithinItsLimits)
{
  struct Case
  {
    const char* name;
    double trimStart, trimEnd;
    bool startHandle;
    float to;
    double expectedStart, expectedEnd;
  };
  const Case cases[] = {
      {"start to the right edge stops 10 ms before the end handle", 0, 200, true, kR, 790, 200},
      {"end beyond the left edge stops 10 ms after the start", 0, 0, false, kL - 50, 0, 990},
      {"start to 123.5 ms rounds half away from zero", 0, 0, true, XAtMs(123.5), 124, 0},
      {"start to 123.4 ms", 0, 0, true, XAtMs(123.4), 123, 0},
      {"start dragged out on the left clamps to 0", 300, 0, true, kL - 100, 0, 0},
      {"end dragged out on the right clamps to 0", 0, 300, false, kR + 100, 0, 0},
      {"start cannot pass the end handle", 100, 300, true, XAtMs(900), 690, 300},
      {"end cannot pass the start handle", 600, 100, false, XAtMs(100), 600, 390},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    commits.clear();
    Load(48000, 48000, c.trimStart, c.trimEnd);
    // (The right edge itself is just outside the control.)
    const float from = c.startHandle ? view->StartHandleX() : std::min(view->EndHandleX(), kR - 1);
    Drag(from, kMidY, {(from + c.to) / 2, c.to});
    EXPECT_EQ(commits, (Commits{{c.expectedStart, c.expectedEnd}}));
    EXPECT_EQ(view->GetTrimStartMs(), c.expectedStart);
    EXPECT_EQ(view->GetTrimEndMs(), c.expectedEnd);
    EXPECT_EQ(view->GetDragHandle(), HitPreviewControl::kHandleNone);
  }
}

TEST_F(HitPreviewTest, ADragCommitsOnceAtItsEndAndAPressThatMovesNothingCommitsNothing)
{
  Load(48000, 48000, 100, 200);
  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);
  g.OnMouseDown(XAtMs(100), kMidY, left);
  for (double ms : {110.0, 150.0, 180.0, 170.0})
  {
    g.OnMouseMove(XAtMs(ms), kMidY, left);
    EXPECT_TRUE(commits.empty()) << "nothing is committed while dragging";
    EXPECT_EQ(view->GetTrimStartMs(), 100) << "the committed trim waits for the mouse-up";
  }
  EXPECT_EQ(view->GetDraftStartMs(), 170);
  g.OnMouseUp(XAtMs(170), kMidY, left);
  EXPECT_EQ(commits, (Commits{{170, 200}}));
  Advance(1000);

  // A click right on a handle changes nothing and commits nothing; nor does a
  // drag that comes back to where it started.
  commits.clear();
  Click(XAtMs(170), kMidY);
  Advance(1000);
  Drag(XAtMs(170), kMidY, {XAtMs(200), XAtMs(170)});
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(view->GetDraftStartMs(), 170);

  // A click beside a handle moves the handle to the pointer and commits that.
  Click(XAtMs(170) + 4, kMidY);
  EXPECT_EQ(commits, (Commits{{180, 200}}));
}

TEST_F(HitPreviewTest, ADoubleClickResetsThatHandlesTrimAndCommits)
{
  Load(48000, 48000, 50, 300);
  const float endX = view->EndHandleX();
  Click(endX, kMidY);
  Click(endX, kMidY); // within the double-click time
  EXPECT_EQ(commits, (Commits{{50, 0}}));
  EXPECT_EQ(view->GetDraftEndMs(), 0);
  EXPECT_FLOAT_EQ(view->EndHandleX(), kR);

  Advance(1000);
  commits.clear();
  const float startX = view->StartHandleX();
  Click(startX, kMidY);
  Click(startX, kMidY);
  EXPECT_EQ(commits, (Commits{{0, 0}}));
}

TEST_F(HitPreviewTest, NewDataDuringADragEndsItWithoutACommit)
{
  Load(48000, 48000, 0, 0);
  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);
  g.OnMouseDown(kL, kMidY, left);
  g.OnMouseMove(XAtMs(300), kMidY, left);
  EXPECT_EQ(view->GetDraftStartMs(), 300);

  const std::vector<float> other(96000, 0.5f);
  view->SetData(other.data(), 96000, 48000);
  EXPECT_EQ(view->GetDragHandle(), HitPreviewControl::kHandleNone);
  EXPECT_EQ(view->GetDraftStartMs(), 0);
  g.OnMouseMove(XAtMs(500), kMidY, left);
  g.OnMouseUp(XAtMs(500), kMidY, left);
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(view->GetTrimStartMs(), 0);
}

TEST_F(HitPreviewTest, CommittedTrimsMoveFromHalfAMillisecondOnAndADragKeepsItsDrafts)
{
  Load(48000, 48000, 100, 200);
  view->SetCommittedTrims(100.4, 199.6);
  EXPECT_EQ(view->GetTrimStartMs(), 100) << "both within 0.5 ms: nothing changes";
  EXPECT_EQ(view->GetTrimEndMs(), 200);
  view->SetCommittedTrims(100.4, 200.5);
  EXPECT_EQ(view->GetTrimStartMs(), 100.4) << "one 0.5 ms away: both are taken";
  EXPECT_EQ(view->GetTrimEndMs(), 200.5);
  EXPECT_EQ(view->GetDraftStartMs(), 100.4) << "without a drag the drafts follow";
  EXPECT_EQ(view->GetDraftEndMs(), 200.5);

  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);
  g.OnMouseDown(view->StartHandleX(), kMidY, left);
  g.OnMouseMove(XAtMs(300), kMidY, left);
  ASSERT_EQ(view->GetDraftStartMs(), 300);
  view->SetCommittedTrims(50, 60);
  EXPECT_EQ(view->GetTrimStartMs(), 50);
  EXPECT_EQ(view->GetTrimEndMs(), 60);
  EXPECT_EQ(view->GetDraftStartMs(), 300) << "the drag keeps what it dragged";
  EXPECT_EQ(view->GetDraftEndMs(), 200.5);
  g.OnMouseUp(XAtMs(300), kMidY, left);
  EXPECT_EQ(commits, (Commits{{300, 200.5}}));
}

TEST_F(HitPreviewTest, TrimmingTurnedOffEndsTheHoverAndADragWithoutACommit)
{
  Load(48000, 48000, 0, 0);
  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);
  g.OnMouseDown(kL, kMidY, left);
  g.OnMouseMove(XAtMs(300), kMidY, left);
  ASSERT_EQ(view->GetDragHandle(), HitPreviewControl::kHandleStart);

  view->SetTrimmingEnabled(false);
  EXPECT_FALSE(view->IsTrimmingEnabled());
  EXPECT_EQ(view->GetDragHandle(), HitPreviewControl::kHandleNone);
  EXPECT_EQ(view->GetHoverHandle(), HitPreviewControl::kHandleNone);
  g.OnMouseMove(XAtMs(500), kMidY, left);
  g.OnMouseUp(XAtMs(500), kMidY, left);
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(view->GetTrimStartMs(), 0);

  // Back on, the handles can be picked and dragged again.
  view->SetTrimmingEnabled(true);
  Advance(1000);
  Drag(kL, kMidY, {XAtMs(100)});
  EXPECT_EQ(commits, (Commits{{100, 0}}));
}

TEST_F(HitPreviewTest, WithoutASampleItShowsNoSampleAndIgnoresTheMouse)
{
  Load(48000, 48000, 0, 0);
  view->OnMouseOver(view->EndHandleX(), kMidY, IMouseMod());
  ASSERT_EQ(view->GetHoverHandle(), HitPreviewControl::kHandleEnd);
  view->SetData(nullptr, 48000, 48000);
  EXPECT_EQ(view->GetNumFrames(), 0);
  EXPECT_EQ(view->GetSampleRate(), 0.0);
  EXPECT_EQ(view->GetPeaks().numPixels, 0);
  EXPECT_EQ(view->GetHoverHandle(), HitPreviewControl::kHandleNone);

  const RecordingBackend& frame = DrawFrame();
  EXPECT_EQ(frame.Texts(), std::vector<std::string>{"No sample"});
  EXPECT_EQ(frame.FindText("No sample")->textStyle.mFGColor, kColorTextMuted);
  EXPECT_EQ(frame.FindText("No sample")->textStyle.mSize, 11.f);
  EXPECT_TRUE(Lines(frame).empty());

  view->SetTrimmingEnabled(false); // as the idle handler sets it without a sample
  Drag(kL, kMidY, {XAtMs(500)});
  Click(kR, kMidY);
  Click(kR, kMidY);
  EXPECT_TRUE(commits.empty());
  EXPECT_EQ(view->HitTestHandle(kL, kMidY), HitPreviewControl::kHandleNone);
}

TEST_F(HitPreviewTest, ASampleNoLongerThanTheMinimumRegionIsAllBlueAndCannotBeTrimmed)
{
  // 5 ms at 48 kHz: 240 frames, the minimum region is 480.
  Load(240, 48000, 2, 2);
  EXPECT_FALSE(view->IsTrimmingEnabled());
  EXPECT_FLOAT_EQ(view->StartHandleX(), kL);
  EXPECT_FLOAT_EQ(view->EndHandleX(), kR);

  const RecordingBackend& frame = DrawFrame();
  EXPECT_EQ(LinesOfColor(frame, kColorBlue).size(), 400u) << "every column lies in the kept region";
  EXPECT_TRUE(LinesOfColor(frame, kColorTextMuted.WithAlpha(165)).empty());

  Drag(kL, kMidY, {XAtMs(100)});
  Click(kL, kMidY);
  Click(kL, kMidY);
  EXPECT_TRUE(commits.empty());
}

TEST_F(HitPreviewTest, ATwoFrameSampleTrimsDownToItsOneFrameMinimum)
{
  // At 100 Hz the minimum region is one frame: a two-frame sample (20 ms)
  // can lose one frame, no more.
  Load(2, 100, 0, 0);
  ASSERT_TRUE(view->IsTrimmingEnabled());
  Drag(kL, kMidY, {kR + 50});
  EXPECT_EQ(commits, (Commits{{10, 0}}));
  EXPECT_FLOAT_EQ(view->StartHandleX(), kL + 200);
  EXPECT_FLOAT_EQ(view->EndHandleX(), kR);
  EXPECT_EQ(LinesOfColor(DrawFrame(), kColorBlue).size(), 200u) << "the kept frame";
}

TEST_F(HitPreviewTest, TheDisplayKeepsTheMinimumRegionByTheFrameRule)
{
  // Trims from the host that leave less than 10 ms: the start cut gives way.
  Load(48000, 48000, 600, 600);
  EXPECT_FLOAT_EQ(view->StartHandleX(), kL + 18720.f / 48000.f * 400.f);
  EXPECT_FLOAT_EQ(view->EndHandleX(), kL + 19200.f / 48000.f * 400.f);
}

TEST_F(HitPreviewTest, KeptColumnsAreBlueTrimmedOnesMutedAndTheHandlesSitOnTheCuts)
{
  Load(48000, 48000, 250, 250); // handles at L + 100 and L + 300
  const RecordingBackend& frame = DrawFrame();

  const std::vector<const RecordedCall*> fills = Fills(frame);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0]->color, IColor(255, 10, 16, 26));
  EXPECT_EQ(fills[0]->Bounds(), kBounds);

  const std::vector<Line> kept = LinesOfColor(frame, kColorBlue);
  const std::vector<Line> trimmed = LinesOfColor(frame, kColorTextMuted.WithAlpha(165));
  ASSERT_EQ(kept.size(), 201u);
  ASSERT_EQ(trimmed.size(), 199u);
  EXPECT_FLOAT_EQ(kept.front().x1, kL + 100.5f) << "columns are drawn through pixel centres";
  EXPECT_FLOAT_EQ(kept.back().x1, kL + 300.5f);
  EXPECT_EQ(LinesOfColor(frame, kColorBlue.WithAlpha(15)).size(), 201u);
  EXPECT_EQ(LinesOfColor(frame, kColorTextMuted.WithAlpha(10)).size(), 199u);
  EXPECT_FLOAT_EQ(LinesOfColor(frame, kColorBlue.WithAlpha(15)).front().y1, kMidY - 32.f) << "band: 40 % up";

  const std::vector<Line> handles = LinesOfColor(frame, kColorBlue.WithAlpha(229));
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_FLOAT_EQ(handles[0].x1, kL + 100);
  EXPECT_FLOAT_EQ(handles[1].x1, kL + 300);
  EXPECT_FLOAT_EQ(handles[0].y1, 402.f);
  EXPECT_FLOAT_EQ(handles[0].y2, 478.f);
  EXPECT_FLOAT_EQ(handles[0].thickness, 1.25f);
  int grips = 0;
  for (const RecordedCall* fill : fills)
    if (fill->color == kColorBlue.WithAlpha(229))
    {
      EXPECT_EQ(fill->path.at(0).rect, IRECT(fill->path[0].rect.MW() - 5, 402, fill->path[0].rect.MW() + 5, 410));
      ++grips;
    }
  EXPECT_EQ(grips, 2);
  EXPECT_TRUE(frame.Texts().empty()) << "no readout without a drag";
}

TEST_F(HitPreviewTest, HoverAndDragHighlightAHandleAndADragShowsItsReadout)
{
  Load(48000, 48000, 0, 0);
  IGraphics& g = *dlg.GetUI();
  g.OnMouseMove(kL + 3, kMidY, IMouseMod());
  EXPECT_EQ(view->GetHoverHandle(), HitPreviewControl::kHandleStart);
  std::vector<Line> highlighted = LinesOfColor(DrawFrame(), kColorHighlight);
  ASSERT_EQ(highlighted.size(), 1u);
  EXPECT_FLOAT_EQ(highlighted[0].x1, kL);
  EXPECT_FLOAT_EQ(highlighted[0].thickness, 2.f);
  g.OnMouseMove(kL + 200, kMidY, IMouseMod());
  EXPECT_EQ(view->GetHoverHandle(), HitPreviewControl::kHandleNone);
  g.OnMouseMove(kL + 200, 300, IMouseMod()); // off the control
  EXPECT_EQ(view->GetHoverHandle(), HitPreviewControl::kHandleNone);

  // Dragging the start handle to 123.5 ms: the readout reads 124 ms beside it.
  const IMouseMod left(true);
  g.OnMouseDown(kL, kMidY, left);
  g.OnMouseMove(XAtMs(123.5), kMidY, left);
  const RecordingBackend& frame = DrawFrame();
  const RecordedCall* readout = frame.FindText("124 ms");
  ASSERT_NE(readout, nullptr);
  const float handleX = kL + 5952.f / 48000.f * 400.f; // 124 ms = 5952 frames
  EXPECT_FLOAT_EQ(readout->x, handleX + 8 + 26);
  EXPECT_FLOAT_EQ(readout->y, 400 + 21);
  EXPECT_EQ(readout->textStyle.mFGColor, kColorTextPrimary);
  EXPECT_EQ(LinesOfColor(frame, kColorHighlight).size(), 1u) << "the dragged handle";

  // At the left edge the box starts at L + 8; at the right edge it ends at R - 4.
  g.OnMouseMove(kL - 30, kMidY, left);
  const RecordedCall* atLeft = DrawFrame().FindText("0 ms");
  ASSERT_NE(atLeft, nullptr);
  EXPECT_FLOAT_EQ(atLeft->x, kL + 8 + 26);
  g.OnMouseUp(kL - 30, kMidY, left);
  Advance(1000);
  g.OnMouseDown(kR - 1, kMidY, left);
  g.OnMouseMove(kR + 30, kMidY, left);
  const RecordedCall* atRight = DrawFrame().FindText("0 ms");
  ASSERT_NE(atRight, nullptr);
  EXPECT_FLOAT_EQ(atRight->x, kR - 4 - 26);
  g.OnMouseUp(kR + 30, kMidY, left);
}

} // namespace
} // namespace editortest
