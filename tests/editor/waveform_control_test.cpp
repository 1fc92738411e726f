// The waveform timeline: the peak bucket rule, where riser, hit, tail, marker
// and playhead fall for a known riser and hit, the shared scale, gain and fade,
// the setters' change rules, the empty state and dropped files.
#include "tests/editor/editor_test_support.h"

#include "editor/palette.h"
#include "editor/waveform_control.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace editortest {
namespace {

using namespace mokan::gui;
using mokan::WaveformControl;
using mokan::WaveformPeaks;

// The waveform at its place in the 1024 x 620 editor: 1004 x 158 pixels.
const IRECT kBounds(10, 70, 1014, 228);
constexpr float kMidY = 149.f;
constexpr float kHalf = 158.f * 0.38f;

std::vector<float> Constant(int frames, float value) { return std::vector<float>(static_cast<size_t>(frames), value); }

// Where a frame of a timeline of total frames falls in the view.
float XOf(float frame, float total) { return kBounds.L + frame / total * kBounds.W(); }

class WaveformTest : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    view = Attach(new WaveformControl(kBounds));
  }

  // Peak lines (the waveform itself) of one colour: the strokes that are not
  // the faint band.
  std::vector<Line> PeakLines(const IColor& color) { return LinesOfColor(*backend, color); }

  WaveformControl* view = nullptr;
};

TEST(WaveformPeaksRule, ThreeSamplesSpreadOverTenPixelsRepeatSamples)
{
  const float samples[] = {0.25f, -0.5f, 0.75f};
  WaveformPeaks peaks;
  mokan::ReducePeaks(samples, 3, 10, peaks);
  ASSERT_EQ(peaks.numPixels, 10);
  // Buckets [0,1) x4, [1,2) x3, [2,3) x3.
  const std::vector<float> maxima = {0.25f, 0.25f, 0.25f, 0.25f, 0, 0, 0, 0.75f, 0.75f, 0.75f};
  const std::vector<float> minima = {0, 0, 0, 0, -0.5f, -0.5f, -0.5f, 0, 0, 0};
  EXPECT_EQ(peaks.maxPeaks, maxima);
  EXPECT_EQ(peaks.minPeaks, minima);
}

TEST(WaveformPeaksRule, ManySamplesPerPixelKeepEachBucketsExtremes)
{
  std::vector<float> samples(1000, 0.f);
  samples[0] = 0.9f;     // pixel 0
  samples[99] = -0.8f;   // still pixel 0: 100 samples a pixel
  samples[100] = 0.1f;   // pixel 1
  samples[999] = -1.0f;  // the last pixel
  WaveformPeaks peaks;
  mokan::ReducePeaks(samples.data(), 1000, 10, peaks);
  EXPECT_EQ(peaks.maxPeaks[0], 0.9f);
  EXPECT_EQ(peaks.minPeaks[0], -0.8f);
  EXPECT_EQ(peaks.maxPeaks[1], 0.1f);
  EXPECT_EQ(peaks.minPeaks[1], 0.f);
  EXPECT_EQ(peaks.minPeaks[9], -1.0f);
  EXPECT_EQ(peaks.maxPeaks[9], 0.f) << "an all-negative bucket still has a maximum of 0";
}

TEST(WaveformPeaksRule, NothingToReduceEmptiesThePeaks)
{
  const float one = 1.f;
  WaveformPeaks peaks;
  mokan::ReducePeaks(&one, 1, 4, peaks);
  ASSERT_EQ(peaks.numPixels, 4);
  for (auto [samples, count, width] : {std::tuple<const float*, int, int>{nullptr, 1, 4}, {&one, 0, 4}, {&one, 1, 0}})
  {
    mokan::ReducePeaks(&one, 1, 4, peaks);
    mokan::ReducePeaks(samples, count, width, peaks);
    EXPECT_EQ(peaks.numPixels, 0);
    EXPECT_TRUE(peaks.minPeaks.empty());
    EXPECT_TRUE(peaks.maxPeaks.empty());
  }
}

TEST_F(WaveformTest, WithNothingLoadedOnlyTheHintIsDrawn)
{
  view->SetPlayhead(0.5f);
  const RecordingBackend& frame = DrawFrame();
  EXPECT_EQ(frame.Texts(), std::vector<std::string>{"Load a sample or drop the sample file here to see the waveform"});
  EXPECT_TRUE(Lines(frame).empty());
  const RecordedCall* hint = frame.FindText("Load a sample or drop the sample file here to see the waveform");
  EXPECT_EQ(hint->textStyle.mSize, 16.f);
  EXPECT_EQ(hint->textStyle.mFGColor, kColorTextSecondary);
  EXPECT_FLOAT_EQ(hint->x, kBounds.MW());
  EXPECT_FLOAT_EQ(hint->y, kBounds.MH());
}

TEST_F(WaveformTest, RiserHitTailMarkerAndPlayheadFallWhereTheTimelinePutsThem)
{
  // A riser of 1000 frames (800 body + 200 tail); the hit of 420 frames starts
  // 20 frames before the body ends: a timeline of 1200 frames.
  const std::vector<float> riser = Constant(1000, 0.5f);
  const std::vector<float> hit = Constant(420, -0.5f);
  view->SetRiserPeaks(riser.data(), 1000);
  view->SetHitPeaks(hit.data(), 420);
  view->SetTimeline(800, 780, 200, 1200);
  view->SetPlayhead(0.25f);
  const RecordingBackend& frame = DrawFrame();

  const std::vector<Line> gold = PeakLines(kColorGold);
  ASSERT_EQ(gold.size(), static_cast<size_t>(XOf(1000, 1200) - kBounds.L)) << "a column per pixel of the riser's share";
  EXPECT_FLOAT_EQ(gold.front().x1, kBounds.L + 0.5f) << "columns are drawn through pixel centres";
  EXPECT_FLOAT_EQ(gold.front().y1, kMidY - kHalf) << "full scale reaches 38 % of the height";
  EXPECT_FLOAT_EQ(gold.front().y2, kMidY);
  const std::vector<Line> blue = PeakLines(kColorBlue);
  ASSERT_EQ(blue.size(), static_cast<size_t>(kBounds.R - XOf(780, 1200)));
  EXPECT_FLOAT_EQ(blue.front().x1, std::floor(XOf(780, 1200)) + 0.5f);
  EXPECT_FLOAT_EQ(blue.front().y1, kMidY) << "a negative hit is drawn below the centre";
  EXPECT_FLOAT_EQ(blue.front().y2, kMidY + kHalf);
  EXPECT_EQ(LinesOfColor(frame, kColorGold.WithAlpha(15)).size(), gold.size()) << "a faint band per column";
  EXPECT_FLOAT_EQ(LinesOfColor(frame, kColorGold.WithAlpha(15)).front().y1, kMidY - kHalf);

  const float bodyX = XOf(800, 1200);
  const RecordedCall* tail = nullptr;
  for (const RecordedCall* fill : Fills(frame))
    if (fill->color == kColorSteel.WithAlpha(25))
      tail = fill;
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->Bounds(), IRECT(bodyX, kBounds.T, XOf(1000, 1200), kBounds.B));

  const std::vector<Line> separators = LinesOfColor(frame, kColorSeparator);
  ASSERT_EQ(separators.size(), 2u);
  EXPECT_FLOAT_EQ(separators[0].x1, bodyX) << "the body marker";
  EXPECT_FLOAT_EQ(separators[0].y1, kBounds.T + 4);
  EXPECT_FLOAT_EQ(separators[0].y2, kBounds.B - 4);
  EXPECT_FLOAT_EQ(separators[1].y1, kMidY) << "the centre line";
  EXPECT_FLOAT_EQ(separators[1].thickness, 0.5f);

  const std::vector<Line> playhead = LinesOfColor(frame, kColorHighlight);
  ASSERT_EQ(playhead.size(), 1u);
  EXPECT_FLOAT_EQ(playhead[0].x1, kBounds.L + 0.25f * kBounds.W());
  EXPECT_FLOAT_EQ(playhead[0].thickness, 1.5f);
  const std::vector<Line> glow = LinesOfColor(frame, kColorHighlight.WithAlpha(76));
  ASSERT_EQ(glow.size(), 2u);
  EXPECT_FLOAT_EQ(glow[0].x1, playhead[0].x1 - 1);
  EXPECT_FLOAT_EQ(glow[1].x1, playhead[0].x1 + 1);

  const RecordedCall* riserLabel = frame.FindText("RISER");
  const RecordedCall* hitLabel = frame.FindText("HIT");
  ASSERT_NE(riserLabel, nullptr);
  ASSERT_NE(hitLabel, nullptr);
  // Both along the bottom, in the band 4 to 18 pixels above it, vertically
  // centred there: "RISER" from 8 pixels right of the left edge, "HIT" up to
  // 8 pixels left of the right edge.
  EXPECT_FLOAT_EQ(riserLabel->x, kBounds.L + 8) << "left-aligned at the view's start";
  EXPECT_FLOAT_EQ(riserLabel->y, kBounds.B - 11);
  EXPECT_EQ(riserLabel->textStyle.mAlign, EAlign::Near);
  EXPECT_EQ(riserLabel->textStyle.mVAlign, EVAlign::Middle);
  EXPECT_EQ(riserLabel->textStyle.mSize, 11.f);
  EXPECT_EQ(riserLabel->textStyle.mFGColor, kColorGold.WithAlpha(102));
  EXPECT_FLOAT_EQ(hitLabel->x, kBounds.R - 8) << "right-aligned at the view's end";
  EXPECT_FLOAT_EQ(hitLabel->y, kBounds.B - 11);
  EXPECT_EQ(hitLabel->textStyle.mAlign, EAlign::Far);
  EXPECT_EQ(hitLabel->textStyle.mVAlign, EVAlign::Middle);
  EXPECT_EQ(hitLabel->textStyle.mSize, 11.f);
  EXPECT_EQ(hitLabel->textStyle.mFGColor, kColorBlue.WithAlpha(102));
}

TEST_F(WaveformTest, WithoutATotalTheTimelineEndsWhereRiserOrHitEnds)
{
  const std::vector<float> riser = Constant(1000, 0.5f);
  const std::vector<float> hit = Constant(300, 0.5f);
  view->SetRiserPeaks(riser.data(), 1000);
  view->SetHitPeaks(hit.data(), 300);
  view->SetTimeline(1000, 900, 0, 0); // 1200 frames
  const RecordingBackend& frame = DrawFrame();
  EXPECT_FLOAT_EQ(PeakLines(kColorBlue).front().x1, std::floor(XOf(900, 1200)) + 0.5f);
  EXPECT_FLOAT_EQ(LinesOfColor(frame, kColorSeparator)[0].x1, XOf(1000, 1200));
  for (const RecordedCall* fill : Fills(frame))
    EXPECT_NE(fill->color, kColorSteel.WithAlpha(25)) << "no tail";
  EXPECT_TRUE(LinesOfColor(frame, kColorHighlight).empty()) << "no playhead until one is set";
}

TEST_F(WaveformTest, BothWaveformsShareOneScaleAndAGainClipsAt38Percent)
{
  // Riser peak 0.5, hit peak 0.25: the hit is drawn half as tall.
  const std::vector<float> riser = Constant(100, 0.5f);
  const std::vector<float> hit = Constant(100, 0.25f);
  view->SetRiserPeaks(riser.data(), 100);
  view->SetHitPeaks(hit.data(), 100);
  view->SetTimeline(100, 100, 0, 200);
  DrawFrame();
  EXPECT_FLOAT_EQ(PeakLines(kColorGold).front().y1, kMidY - kHalf);
  EXPECT_FLOAT_EQ(PeakLines(kColorBlue).front().y1, kMidY - 0.5f * kHalf);

  // Gain 2: half the scale just reaches the limit, anything louder clips.
  view->SetGains(2.f, 2.f, 0.f);
  DrawFrame();
  EXPECT_FLOAT_EQ(PeakLines(kColorBlue).front().y1, kMidY - kHalf);
  EXPECT_FLOAT_EQ(PeakLines(kColorGold).front().y1, kMidY - kHalf) << "clipped";

  // Each gain is its own: the hit back at 1 is drawn at half the limit again
  // while the riser stays clipped.
  view->SetGains(2.f, 1.f, 0.f);
  DrawFrame();
  EXPECT_FLOAT_EQ(PeakLines(kColorGold).front().y1, kMidY - kHalf);
  EXPECT_FLOAT_EQ(PeakLines(kColorBlue).front().y1, kMidY - 0.5f * kHalf);
}

TEST_F(WaveformTest, SilenceDrawsFlatPeaksWithBandsMarkerAndLabels)
{
  const std::vector<float> silence = Constant(500, 0.f);
  view->SetRiserPeaks(silence.data(), 500);
  view->SetHitPeaks(silence.data(), 500);
  view->SetTimeline(500, 500, 0, 1000);
  const RecordingBackend& frame = DrawFrame();
  for (const Line& line : PeakLines(kColorGold))
    ASSERT_FLOAT_EQ(line.y1, line.y2);
  EXPECT_FALSE(LinesOfColor(frame, kColorBlue.WithAlpha(15)).empty());
  EXPECT_EQ(LinesOfColor(frame, kColorSeparator).size(), 2u);
  EXPECT_NE(frame.FindText("RISER"), nullptr);
  EXPECT_NE(frame.FindText("HIT"), nullptr);
}

TEST_F(WaveformTest, TheFadeInRampsTheRiserOverItsShareOfTheBody)
{
  // 100 columns of riser, body 50 of 100 frames, fade 20 % of the body: 10
  // columns of ramp, so column 3 is drawn at 0.3.
  view->SetTargetAndDrawRECTs(IRECT(0, 0, 100, 100));
  const std::vector<float> riser = Constant(100, 1.f);
  view->SetRiserPeaks(riser.data(), 100);
  view->SetTimeline(50, 0, 0, 100);
  view->SetGains(1.f, 1.f, 0.2f);
  DrawFrame();
  const std::vector<Line> gold = PeakLines(kColorGold);
  ASSERT_EQ(gold.size(), 100u);
  const float half = 100.f * 0.38f;
  EXPECT_FLOAT_EQ(gold[0].y1, 50.f) << "the fade's first column is flat";
  EXPECT_FLOAT_EQ(gold[3].y1, 50.f - 0.3f * half);
  EXPECT_FLOAT_EQ(gold[10].y1, 50.f - half) << "full height after the fade";

  // A fade narrower than one pixel changes nothing.
  view->SetGains(1.f, 1.f, 0.015f);
  DrawFrame();
  EXPECT_FLOAT_EQ(PeakLines(kColorGold)[0].y1, 50.f - half);
}

TEST_F(WaveformTest, PeaksDrawnWiderThanTheyWereReducedForAreSmoothed)
{
  // Peaks reduced for 100 pixels, drawn over 200 columns: each column is the
  // mean of itself and its neighbours.
  view->SetTargetAndDrawRECTs(IRECT(0, 0, 100, 100));
  std::vector<float> riser(100, 0.f);
  riser[50] = 1.f;
  view->SetRiserPeaks(riser.data(), 100);
  view->SetTargetAndDrawRECTs(IRECT(0, 0, 200, 100));
  view->SetTimeline(100, 0, 0, 100);
  DrawFrame();
  const std::vector<Line> gold = PeakLines(kColorGold);
  ASSERT_EQ(gold.size(), 200u);
  const float half = 100.f * 0.38f;
  // Columns 100 and 101 hold peak 50; 99 and 102 see one of them.
  EXPECT_FLOAT_EQ(gold[99].y1, 50.f - half / 3.f);
  EXPECT_FLOAT_EQ(gold[100].y1, 50.f - half * 2.f / 3.f);
  EXPECT_FLOAT_EQ(gold[101].y1, 50.f - half * 2.f / 3.f);
  EXPECT_FLOAT_EQ(gold[103].y1, 50.f);
}

TEST_F(WaveformTest, SettersRedrawOnlyOnAChange)
{
  view->SetTimeline(-5, 10, 0, 100);
  EXPECT_EQ(view->GetRiserBodyFrames(), 0);
  EXPECT_EQ(view->GetHitStartFrame(), 10);
  view->ClearDirty();
  view->SetTimeline(-5, 10, 0, 100);
  EXPECT_FALSE(view->IsDirty());
  view->SetTimeline(0, 10, 0, 101);
  EXPECT_TRUE(view->IsDirty());

  // Gains and fade: a change below 0.001 is no change; the fade stays
  // within 0..1.
  view->ClearDirty();
  view->SetGains(1.0009f, 0.9995f, 0.0005f);
  EXPECT_FALSE(view->IsDirty());
  EXPECT_FLOAT_EQ(view->GetRiserGain(), 1.f);
  EXPECT_FLOAT_EQ(view->GetHitGain(), 1.f);
  EXPECT_FLOAT_EQ(view->GetFadeIn(), 0.f);
  view->SetGains(1.f, 0.998f, 1.5f);
  EXPECT_TRUE(view->IsDirty());
  EXPECT_FLOAT_EQ(view->GetRiserGain(), 1.f);
  EXPECT_FLOAT_EQ(view->GetHitGain(), 0.998f);
  EXPECT_FLOAT_EQ(view->GetFadeIn(), 1.f);

  view->SetPlayhead(0.5f);
  view->ClearDirty();
  view->SetPlayhead(0.50005f);
  EXPECT_FALSE(view->IsDirty());
  EXPECT_FLOAT_EQ(view->GetPlayhead(), 0.5f);
  view->SetPlayhead(-1.f);
  EXPECT_TRUE(view->IsDirty());

  // The playhead at 1 sits on the right edge; -1 hides it.
  const std::vector<float> riser = Constant(100, 0.5f);
  view->SetRiserPeaks(riser.data(), 100);
  view->SetPlayhead(1.f);
  EXPECT_FLOAT_EQ(LinesOfColor(DrawFrame(), kColorHighlight).at(0).x1, kBounds.R);
  view->SetPlayhead(-1.f);
  EXPECT_TRUE(LinesOfColor(DrawFrame(), kColorHighlight).empty());
}

// While the riser plays only the playhead moves: the view marks the strips
// it left and reached, and a frame over a kept one draws only the columns
// there, not the thousand of the whole view.
TEST_F(WaveformTest, AMovedPlayheadRedrawsOnlyTheStripsItLeftAndReached)
{
  std::vector<float> riser(100000);
  for (size_t i = 0; i < riser.size(); ++i)
    riser[i] = std::sin(static_cast<float>(i) * 0.01f) * static_cast<float>(i) / 100000.f;
  view->SetRiserPeaks(riser.data(), 100000);
  view->SetHitPeaks(riser.data(), 20000);
  view->SetTimeline(90000, 89000, 10000, 109000);
  view->SetPlayhead(0.25f);
  IGraphics& g = *dlg.GetUI();
  backend->SetKeepsFrames(true);
  g.Draw();
  ASSERT_EQ(PeakLines(kColorGold).size(), static_cast<size_t>(XOf(100000, 109000) - kBounds.L));

  const struct
  {
    const char* what;
    float from, to;
  } moves[] = {
      {"two pixels on, as at 60 frames a second through 8 s", 0.25f, 0.25f + 2.f / 1004.f},
      {"a long way on", 0.3f, 0.6f},
      {"hidden when playback ends", 0.6f, -1.f},
      {"shown again at the start", -1.f, 0.f},
  };
  for (const auto& move : moves)
  {
    SCOPED_TRACE(move.what);
    view->SetPlayhead(move.from);
    g.Draw();
    view->SetPlayhead(move.to);
    ASSERT_TRUE(g.ProcessFrame());
    ASSERT_EQ(backend->FrameAreas().size(), 1u);
    const IRECT area = backend->FrameAreas()[0];
    // Each strip covers the playhead's line and glow: 3 pixels either side.
    IRECT expected;
    for (float at : {move.from, move.to})
      if (at >= 0.f)
        expected = expected.Union(IRECT(XOf(at, 1.f) - 3.f, kBounds.T, XOf(at, 1.f) + 3.f, kBounds.B));
    EXPECT_EQ(area, expected.GetPixelAlignedOutward());

    const std::vector<Line> columns = PeakLines(kColorGold);
    ASSERT_FALSE(columns.empty());
    EXPECT_LE(columns.size(), static_cast<size_t>(area.W()) + 6);
    for (const Line& column : columns)
      EXPECT_TRUE(column.x1 > area.L - 3 && column.x1 < area.R + 3) << column.x1 << " outside " << area.L << " to "
                                                                    << area.R;
    EXPECT_EQ(LinesOfColor(*backend, kColorHighlight).size(), move.to >= 0.f ? 1u : 0u);
  }
}

TEST_F(WaveformTest, ClearingBothSignalsAndTheTimelineReturnsToTheHint)
{
  const std::vector<float> riser = Constant(100, 0.5f);
  view->SetRiserPeaks(riser.data(), 100);
  view->SetHitPeaks(riser.data(), 100);
  view->SetTimeline(100, 90, 0, 190);
  EXPECT_EQ(view->GetRiserFrames(), 100);
  view->SetRiserPeaks(nullptr, 0);
  view->SetHitPeaks(riser.data(), 0);
  view->SetTimeline(0, 0, 0, 0);
  EXPECT_EQ(view->GetRiserFrames(), 0);
  EXPECT_EQ(view->GetHitFrames(), 0);
  EXPECT_EQ(view->GetRiserPeaks().numPixels, 0);
  EXPECT_EQ(DrawFrame().Texts().size(), 1u);
  EXPECT_NE(backend->FindText("Load a sample or drop the sample file here to see the waveform"), nullptr);
}

TEST_F(WaveformTest, DroppedFilesGoToTheDropFunctionAndClicksDoNothing)
{
  IGraphics& g = *dlg.GetUI();
  EXPECT_FALSE(g.OnDrop("/samples/kick.wav", 500, 150)) << "refused: no drop function yet";

  std::vector<std::string> drops;
  view->mDropFunc = [&](const char* path) { drops.emplace_back(path); };
  EXPECT_TRUE(g.OnDrop("/samples/kick.wav", 500, 150));
  g.OnDrop("", 500, 150);
  view->OnDrop(nullptr);
  EXPECT_EQ(drops, std::vector<std::string>{"/samples/kick.wav"});

  Click(500, 150);
  Click(500, 150, IMouseMod(false, true));
  EXPECT_EQ(drops.size(), 1u);
  EXPECT_TRUE(dlg.sends.empty());
}

} // namespace
} // namespace editortest
