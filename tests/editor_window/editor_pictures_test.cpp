// The editor's custom controls drawn by NanoVG in a real window under X, at
// their places and sizes in the 1024 x 620 editor: known pixels are checked
// against the colours the controls must draw, the logo pixel for pixel, and
// every control is saved as a PNG picture in the build folder to be looked at.
#include <gtest/gtest.h>

#include "editor/editor_resources.h"
#include "editor/hit_preview_control.h"
#include "editor/homepage_logo_control.h"
#include "editor/icon_button_control.h"
#include "editor/palette.h"
#include "editor/release_knob_control.h"
#include "editor/waveform_control.h"
#include "framework/graphics/IControls.h"
#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/platform/PlatformServices.h"
#include "framework/platform/X11PlatformWindow.h"
#include "tests/editor_window/pixel_checks.h"
#include "tests/editor_window/png_file.h"
#include "tests/platform/x_test_support.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace editortest {
namespace {

using namespace iplug::igraphics;
using namespace mokan::gui;

// Tags by which the tests fetch each control back through GetControlWithTag; the untagged cards
// and panels are never looked up.
enum Tags
{
  kWaveform,
  kPlay,
  kStop,
  kExport,
  kExportDisabled,
  kHitPreview,
  kRelease,
  kLogo
};

// One parameter, the riser release, which the release knob is bound to; kNumParams sizes the
// delegate's parameter list.
enum Params
{
  kParamRelease,
  kNumParams
};

// Where the controls and what lies beneath them sit in the 1024 x 620 editor.
const IRECT kWaveformCard(4, 64, 1020, 234);
// The waveform sits 6 pixels inside its card on every side: 4 to 10, 64 to 70, 1020 to 1014 and
// 234 to 228.
const IRECT kWaveformRect(10, 70, 1014, 228);
// The half-pixel edges are why Save aligns outward: the crop grows to whole pixels so the pill's
// border is kept.
const IRECT kPill(424.5f, 204.5f, 599.5f, 229.5f);
// Play and stop both lie inside the pill, so their bodies blend over the pill's colour and not
// over the card.
const IRECT kPlayRect(437, 207, 507, 227);
const IRECT kStopRect(517, 207, 587, 227);
const IRECT kHeader(0, 0, 1024, 60);
const IRECT kExportRect(580, 16, 610, 46);
const IRECT kExportDisabledRect(620, 16, 650, 46);
const IRECT kRiserCard(4, 238, 611.6f, 561);
const IRECT kHitCard(615.6f, 238, 1020, 561);
// Inside the hit card, 10 pixels in from its left and right edges.
const IRECT kHitPreviewRect(625.6f, 388, 1010, 467);
const IRECT kReleaseRect(396.12f, 412, 456.12f, 492);
const IRECT kLogoRect(910, 471, 990, 551);
// The colour expected under the hit preview, used as the base that its translucent bands and grips
// are blended over.
const IColor kHitPreviewBg(255, 10, 16, 26);

// A 16-beat riser at 120 beats per minute and 48 kHz with a 250 ms tail, and
// the 500 ms hit it swells into, laid out as the idle handler lays them out.
constexpr int kRate = 48000;
// 16 beats at 120 beats per minute last 8 s, and 8 s at 48000 Hz are 384000 frames; the 250 ms
// tail is 12000 frames.
constexpr int kBodyFrames = 384000;
constexpr int kTailFrames = 12000;
constexpr int kCrossfadeHalf = 120;
constexpr int kHitFrames = 24000;
// The hit starts 120 frames before the body ends, at frame 383880.
constexpr int kHitStart = kBodyFrames - kCrossfadeHalf;
// The body and tail end at 396000, the hit at 383880 + 24000 = 407880, so the hit sets the total
// and runs past the tail.
constexpr int kTotalFrames = std::max(kBodyFrames + kTailFrames, kHitStart + kHitFrames);

// Deterministic noise in -1..1.
struct Noise
{
  // A fixed seed, so every run draws the same noise and the checked pixels stay put.
  unsigned state = 12345u;
  float Next()
  {
    // Unsigned arithmetic wraps modulo 2^32, so the state never overflows into undefined
    // behaviour.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits, 0 to 2^24 - 1, divided by 2^23 give 0 up to just under 2; minus 1 that is
    // -1 up to just under 1.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.f;
  }
};

std::vector<float> MakeRiser()
{
  // A reversed reverb: noise swelling towards the end of the body, then the
  // release tail dying away.
  std::vector<float> riser(kBodyFrames + kTailFrames);
  Noise noise;
  for (int i = 0; i < kBodyFrames + kTailFrames; ++i)
  {
    // t climbs from 0 to 1 over the body and passes 1 in the tail, where the cubic is no longer
    // used.
    const float t = static_cast<float>(i) / kBodyFrames;
    // In the body the cube keeps the start near silence (t = 0.5 gives 0.125); in the tail the
    // level falls by e every 4000 frames, to about 0.05 at the tail's end.
    const float envelope = i < kBodyFrames ? t * t * t : std::exp(-static_cast<float>(i - kBodyFrames) / 4000.f);
    riser[static_cast<size_t>(i)] = 0.9f * envelope * noise.Next();
  }
  return riser;
}

std::vector<float> MakeHit()
{
  // A kick: a falling sine with a fast decay.
  std::vector<float> hit(kHitFrames);
  // The phase is summed frame by frame so the falling pitch stays continuous; sin(2 pi f t) with a
  // changing f would jump.
  double phase = 0.0;
  for (int i = 0; i < kHitFrames; ++i)
  {
    const double t = static_cast<double>(i) / kRate;
    // The frequency starts at 200 Hz and decays towards 50 Hz with a 30 ms time constant.
    phase += 2.0 * M_PI * (50.0 + 150.0 * std::exp(-t / 0.03)) / kRate;
    // The level decays with a 120 ms time constant from 0.95.
    hit[static_cast<size_t>(i)] = static_cast<float>(0.95 * std::exp(-t / 0.12) * std::sin(phase));
  }
  return hit;
}

ILambdaDrawFunction Card(const IColor& color, float radius)
{
  // Colour and radius are captured by value, so the lambda stays valid after Card returns.
  return [color, radius](ILambdaControl*, IGraphics& g, IRECT& r) { g.FillRoundRect(color, r, radius, nullptr); };
}

IVStyle SteelKnobStyle()
{
  return DEFAULT_STYLE.WithDrawShadows(false)
      .WithRoundness(1.f)
      .WithWidgetFrac(0.8f)
      .WithColor(kBG, IColor(0, 0, 0, 0))
      .WithColor(kFG, IColor(255, 106, 112, 120))
      .WithColor(kPR, kColorWhite)
      .WithColor(kFR, IColor(255, 128, 136, 144))
      .WithColor(kHL, kColorWhite)
      .WithColor(kX1, kColorSteel)
      .WithLabelText(IText(15.f, kColorTextPrimary, kFontRegular, EAlign::Center, EVAlign::Bottom))
      .WithValueText(IText(14.f, kColorTextSecondary, kFontRegular, EAlign::Center, EVAlign::Top));
}

// The controls in their cards, as the editor window shows them.
class PictureEditor : public IGEditorDelegate
{
public:
  PictureEditor() : IGEditorDelegate(kNumParams)
  {
    // Range 0 to 500 ms in 1 ms steps, starting at 120 ms.
    GetParam(kParamRelease)->InitDouble("Riser Release", 120., 0., 500., 1., "ms");
    mMakeGraphicsFunc = [this] { return MakeGraphics(*this, 1024, 620, 60, 1.f); };
    mLayoutFunc = [](IGraphics* g) { Layout(*g); };
    mLocateResourceFunc = LocateEditorResource;
  }

private:
  // Controls are drawn in the order they are attached, so each card comes before the controls that
  // sit on it.
  static void Layout(IGraphics& g)
  {
    // Once controls are attached, a later layout call returns here and attaches no second set.
    if (g.NControls() > 0)
      return;
    LoadEditorFonts(g);
    g.AttachPanelBackground(IPattern(kColorDark));
    g.AttachControl(new IPanelControl(kHeader, kColorHeaderBg));
    g.AttachControl(new ILambdaControl(kWaveformCard, Card(kColorWaveformBg, 6.f)));
    g.AttachControl(new mokan::WaveformControl(kWaveformRect), kWaveform);
    g.AttachControl(new ILambdaControl(kPill, [](ILambdaControl*, IGraphics& gr, IRECT& r) {
      gr.FillRoundRect(kColorDark.WithAlpha(209), r, 7.f, nullptr);
      gr.DrawRoundRect(kColorSeparator.WithAlpha(229), r, 7.f, nullptr, 1.f);
    }));
    g.AttachControl(new IconButtonControl(kPlayRect, IconButtonControl::kIconPlay, kColorGold, nullptr), kPlay);
    g.AttachControl(new IconButtonControl(kStopRect, IconButtonControl::kIconStop, kColorBlue, nullptr), kStop);
    g.AttachControl(new IconButtonControl(kExportRect, IconButtonControl::kIconExport, kColorBlue, nullptr), kExport);
    g.AttachControl(new IconButtonControl(kExportDisabledRect, IconButtonControl::kIconExport, kColorBlue, nullptr),
                    kExportDisabled);
    g.AttachControl(new ILambdaControl(kRiserCard, Card(kColorDarkGrey, 6.f)));
    g.AttachControl(new ILambdaControl(kHitCard, Card(kColorDarkGrey, 6.f)));
    g.AttachControl(new ReleaseKnobControl(kReleaseRect, kParamRelease, SteelKnobStyle(), nullptr), kRelease);
    g.AttachControl(new mokan::HitPreviewControl(kHitPreviewRect), kHitPreview);
    // The logo needs the bitmap loaded through this graphics, which is why the resource locator is
    // set in the constructor.
    g.AttachControl(new HomepageLogoControl(kLogoRect, LoadLogoBitmap(g)), kLogo);
  }
};



class EditorPicturesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Without an X display the test is skipped before any window is opened.
    MOKAN_SKIP_WITHOUT_DISPLAY();
    InstallPlatformServices();
    ASSERT_NE(mEditor.OpenWindow(nullptr), nullptr);
    mGraphics = mEditor.GetUI();
    ASSERT_NE(mGraphics, nullptr);
    mWindow = X11PlatformWindow::Of(*mGraphics);
    ASSERT_NE(mWindow, nullptr);
    // The controls are fed before the capture, so mPixels holds the frame with riser, hit,
    // playhead and trims in it.
    FeedControls();
    mPixels = mWindow->CaptureFrame();
    // The width is the row length the pixel buffer is read with by Frame and WritePngCrop.
    mWidth = mGraphics->Width();
    // Save writes into this folder, so it must exist before any test saves a picture.
    std::filesystem::create_directories(MOKAN_PICTURE_DIR);
  }

  template <typename T>
  T* Control(int tag)
  {
    // Null when the tagged control is not a T.
    return dynamic_cast<T*>(mGraphics->GetControlWithTag(tag));
  }

  // What the idle handler would show while the riser plays.
  void FeedControls()
  {
    const std::vector<float> riser = MakeRiser();
    const std::vector<float> hit = MakeHit();
    auto* waveform = Control<mokan::WaveformControl>(kWaveform);
    waveform->SetRiserPeaks(riser.data(), static_cast<int>(riser.size()));
    waveform->SetHitPeaks(hit.data(), kHitFrames);
    waveform->SetTimeline(kBodyFrames, kHitStart, kTailFrames, kTotalFrames);
    waveform->SetGains(1.f, 1.f, 0.25f);
    waveform->SetPlayhead(0.6f);

    // A value of 1 draws the play button pressed, as checked by the gold body and dark glyph
    // below.
    Control<IControl>(kPlay)->SetValue(1.0); // playing
    Control<IControl>(kExportDisabled)->SetDisabled(true);

    // The whole kick as loaded, trimmed by 30 ms at the start and 150 ms at the end.
    auto* preview = Control<mokan::HitPreviewControl>(kHitPreview);
    preview->SetData(hit.data(), kHitFrames, kRate);
    preview->SetCommittedTrims(30.0, 150.0);
    preview->SetTrimmingEnabled(true);

    // Drives the knob's limit badge, whose steel pixel the first test checks.
    Control<ReleaseKnobControl>(kRelease)->SetLimited(true, 2400, kRate);
  }

  template <size_t N>
  void Check(const PixelPoint (&points)[N]) const
  {
    CheckPixels(Frame{mPixels, mWidth}, points);
  }

  Rgb At(int x, int y) const { return Frame{mPixels, mWidth}.At(x, y); }

  void Save(const char* name, const IRECT& r, int zoom = 1) const
  {
    // Fractional bounds are widened to whole pixels, so for the pill 424.5 to 599.5 is cropped
    // over its whole edge pixels.
    const IRECT px = r.GetPixelAlignedOutward();
    const std::string path = std::string(MOKAN_PICTURE_DIR) + "/" + name + ".png";
    EXPECT_TRUE(WritePngCrop(path, mPixels, mWidth, static_cast<int>(px.L), static_cast<int>(px.T),
                             static_cast<int>(px.W()), static_cast<int>(px.H()), zoom))
        << path;
  }

  PictureEditor mEditor;
  IGraphics* mGraphics = nullptr;
  X11PlatformWindow* mWindow = nullptr;
  std::vector<std::uint8_t> mPixels;
  int mWidth = 0;
};

TEST_F(EditorPicturesTest, KnownPixelsShowTheControlsColours)
{
  const Rgb dark = Of(kColorDark);
  const Rgb card = Of(kColorWaveformBg);
  // The pill is dark at alpha 209 over the card; the play and stop bodies are expected as blends
  // over this result.
  const Rgb underButtons = Over(kColorDark.WithAlpha(209), card); // the transport pill
  const Rgb header = Of(kColorHeaderBg);
  const Rgb previewBg = Of(kHitPreviewBg);
  // The blue with 63 taken from each channel, as the disabled export button is expected to draw
  // it.
  const IColor dimmedBlue(255, 68 - 63, 144 - 63, 252 - 63);

  const PixelPoint points[] = {
      {"window background", 2, 2, 300, 300, dark, 0},
      {"waveform card", 7, 7, 67, 67, card, 0},
      {"play button, pressed: gold body", 442, 442, 217, 217, Over(kColorGold.WithAlpha(229), underButtons), 2},
      {"play button, pressed: dark glyph", 471, 471, 216, 216, dark, 0},
      {"stop button: grey body", 521, 521, 217, 217, Over(kColorDarkGrey.WithAlpha(114), underButtons), 2},
      {"stop button: blue square", 552, 552, 217, 217, Of(kColorBlue), 0},
      {"export button: blue base line", 595, 595, 37, 38, Of(kColorBlue), 40},
      {"export button: grey body", 584, 584, 31, 31, Over(kColorDarkGrey.WithAlpha(114), header), 2},
      {"export button, disabled: dimmed base line", 635, 635, 37, 38, Of(dimmedBlue), 40},
      {"export button, disabled: dimmed body", 624, 624, 31, 31, Over(IColor(114, 0, 0, 3), header), 2},
      {"riser waveform: gold", 880, 880, 100, 200, Of(kColorGold), 8},
      {"riser fade-in: flat at the start", 15, 15, 110, 110, Over(kColorGold.WithAlpha(15), card), 3},
      {"hit waveform under the tail: blue washed with steel", 962, 962, 100, 200,
       Over(kColorSteel.WithAlpha(25), Of(kColorBlue)), 8},
      {"hit waveform after the tail: blue", 995, 995, 140, 158, Of(kColorBlue), 8},
      {"riser tail: translucent steel", 970, 970, 73, 73, Over(kColorSteel.WithAlpha(25), card), 2},
      {"playhead", 612, 612, 80, 80, Of(kColorHighlight), 12},
      {"hit preview background", 635, 635, 391, 391, previewBg, 1},
      {"hit preview start handle grip", 645, 645, 394, 394, Over(kColorBlue.WithAlpha(229), previewBg), 2},
      {"hit preview kept band", 760, 760, 398, 398, Over(kColorBlue.WithAlpha(15), previewBg), 3},
      {"hit preview trimmed band", 1000, 1000, 398, 398, Over(kColorTextMuted.WithAlpha(10), previewBg), 3},
      {"hit preview kept waveform: blue", 660, 660, 400, 460, Of(kColorBlue), 8},
      {"hit preview trimmed attack: muted", 633, 633, 400, 460, Over(kColorTextMuted.WithAlpha(165), previewBg), 8},
      {"release knob limit badge: steel", 450, 450, 421, 421, Of(kColorSteel), 0},
  };
  // The whole window is checked before anything is saved, so a failing point still leaves the
  // pictures below to be looked at.
  Check(points);

  Save("editor_controls", mGraphics->GetBounds());
  Save("waveform", kWaveformCard);
  Save("transport_buttons_x4", kPill, 4);
  Save("export_buttons_x4", IRECT(575, 10, 655, 52), 4);
  Save("hit_preview_x2", kHitPreviewRect.GetPadded(4), 2);
  Save("release_knob_x4", kReleaseRect.GetPadded(4), 4);
  Save("logo_x2", kLogoRect, 2);
}

TEST_F(EditorPicturesTest, ADraggedHandleShowsItsReadoutAndEmptyControlsTheirHints)
{
  auto* preview = Control<mokan::HitPreviewControl>(kHitPreview);
  // Read before the press so that the press lands on the start handle and starts its drag.
  const float from = preview->StartHandleX();
  mGraphics->OnMouseDown(from, 430, IMouseMod(true));
  mGraphics->OnMouseMove(from + 40, 430, IMouseMod(true));
  ASSERT_EQ(preview->GetDragHandle(), mokan::HitPreviewControl::kHandleStart);
  // Read again after the move, because the handle has followed the mouse and the readout is placed
  // relative to its new position.
  const float handleX = preview->StartHandleX();
  // mPixels still holds the frame captured in SetUp, so the dragged state has to be captured anew.
  mPixels = mWindow->CaptureFrame();
  Save("hit_preview_dragging_x2", kHitPreviewRect.GetPadded(4), 2);
  // The readout box is expected to begin at least 8 pixels right of the handle, rounded up to a
  // whole pixel.
  const int boxLeft = static_cast<int>(std::ceil(handleX + 8));
  const int handle = static_cast<int>(handleX);
  const PixelPoint dragging[] = {
      {"readout box", boxLeft + 3, boxLeft + 3, 402, 402, Over(kColorDarkGrey.WithAlpha(242), Of(kHitPreviewBg)), 6},
      {"readout text", boxLeft + 10, boxLeft + 42, 402, 416, Of(kColorTextPrimary), 40},
      {"dragged handle: highlighted", handle - 1, handle + 1, 450, 450, Of(kColorHighlight), 4},
  };
  Check(dragging);
  // The drag ends before the data is cleared, so the empty preview draws no handle being dragged.
  mGraphics->OnMouseUp(from + 40, 430, IMouseMod(true));

  auto* waveform = Control<mokan::WaveformControl>(kWaveform);
  // Clearing both signals and the timeline brings back the waveform's hint text checked below.
  waveform->SetRiserPeaks(nullptr, 0);
  waveform->SetHitPeaks(nullptr, 0);
  waveform->SetTimeline(0, 0, 0, 0);
  preview->SetData(nullptr, 0, 0.0);
  mPixels = mWindow->CaptureFrame();
  Save("empty_states", mGraphics->GetBounds());
  const PixelPoint empty[] = {
      {"waveform hint", 300, 720, 140, 158, Of(kColorTextSecondary), 40},
      {"hit preview hint", 790, 845, 420, 435, Of(kColorTextMuted), 30},
  };
  Check(empty);
}

TEST_F(EditorPicturesTest, TheLogoIsDrawnPixelForPixelOverItsCard)
{
  const Rgb card = Of(kColorDarkGrey);
  // The card colour is passed as the backdrop the logo's pixels are compared over, at the logo's
  // top-left pixel 910, 471.
  CheckLogo(Frame{mPixels, mWidth}, static_cast<int>(kLogoRect.L), static_cast<int>(kLogoRect.T), &card);
}

} // namespace
} // namespace editortest
