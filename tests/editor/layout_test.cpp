// The editor's layout: which control stands under each tag, where, in which
// order, with which settings, and what happens to them when the window is
// resized; and which control a file dropped at a point reaches.
#include "tests/editor/editor_test_support.h"

#include "editor/drop_background_control.h"
#include "editor/editor.h"
#include "editor/editor_resources.h"
#include "editor/hit_preview_control.h"
#include "editor/homepage_logo_control.h"
#include "editor/icon_button_control.h"
#include "editor/layout_geometry.h"
#include "editor/palette.h"
#include "editor/release_knob_control.h"
#include "editor/waveform_control.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "plugin/control_tags.h"
#include "plugin/params.h"
#include "plugin/version.h"

#include <set>
#include <string>
#include <typeinfo>

namespace editortest {
namespace {

using namespace mokan::gui;

// Edges come out of float arithmetic, such as 611.6 or 41.16, so rectangles are compared within a
// thousandth of a pixel rather than exactly.
constexpr float kTolerance = 1e-3f;

// Checks the four edges one by one with non-fatal EXPECT_NEAR, so a wrong rectangle reports each
// bad edge under the caller's label and the test goes on to the next control.
void ExpectRect(const IRECT& got, const IRECT& expected, const std::string& what)
{
  EXPECT_NEAR(got.L, expected.L, kTolerance) << what;
  EXPECT_NEAR(got.T, expected.T, kTolerance) << what;
  EXPECT_NEAR(got.R, expected.R, kTolerance) << what;
  EXPECT_NEAR(got.B, expected.B, kTolerance) << what;
}

// Uses dynamic_cast, so a control of a subclass of T passes too, and a null control yields false.
// Its instantiations are stored as plain function pointers in kPlacements.
template <class T>
bool Is(IControl* control)
{
  return dynamic_cast<T*>(control) != nullptr;
}

// The controls in creation order, with their class and their rectangle in a
// 1024 x 620 editor.
struct Placement
{
  int tag;
  const char* name;
  // One of the Is<T> instantiations. Because it casts, the check accepts the named class or
  // anything derived from it.
  bool (*isExpectedClass)(IControl*);
  IRECT rect;
};

// Entry i must be control i + 1 of the drawing order, because control 0 is the window background.
// The numbers hold at 1024 x 620 only. The riser card ends at 611.6 and the hit card starts at
// 615.6, which leaves the same 4 px gap as the waveform card's margins at 4 and 1020. The status
// line (532..772) overlaps the sample line (716..1016) in x.
const Placement kPlacements[] = {
    {kCtrlTagDropTarget, "drop target", Is<DropBackgroundControl>, {0, 0, 1024, 620}},
    {kCtrlTagHeaderPanel, "header panel", Is<IPanelControl>, {0, 0, 1024, 60}},
    {kCtrlTagWaveformCard, "waveform card", Is<ILambdaControl>, {4, 64, 1020, 234}},
    {kCtrlTagWaveform, "waveform", Is<mokan::WaveformControl>, {10, 70, 1014, 228}},
    {kCtrlTagTransportBar, "transport pill", Is<ILambdaControl>, {424.5f, 204.5f, 599.5f, 229.5f}},
    {kCtrlTagPreviewPlay, "play", Is<IconButtonControl>, {437, 207, 507, 227}},
    {kCtrlTagPreviewStop, "stop", Is<IconButtonControl>, {517, 207, 587, 227}},
    {kCtrlTagRiserCard, "riser card", Is<ILambdaControl>, {4, 238, 611.6f, 561}},
    {kCtrlTagHitCard, "hit card", Is<ILambdaControl>, {615.6f, 238, 1020, 561}},
    {kCtrlTagFooterPanel, "footer panel", Is<IPanelControl>, {0, 565, 1024, 620}},
    {kCtrlTagTitle, "title", Is<ITextControl>, {8, 8, 308, 47}},
    {kCtrlTagLoadButton, "load button", Is<IVButtonControl>, {412, 14, 572, 48}},
    {kCtrlTagExportButton, "export", Is<IconButtonControl>, {580, 16, 610, 46}},
    {kCtrlTagStatus, "status", Is<ITextControl>, {532, 29.2f, 772, 43.2f}},
    {kCtrlTagSampleName, "sample line", Is<ITextControl>, {716, 8, 1016, 44}},
    {kCtrlTagBpm, "tempo", Is<ITextControl>, {716, 28, 1016, 52}},
    {kCtrlTagVersion, "version", Is<ITextControl>, {816, 573, 1016, 612}},
    {kCtrlTagMasterVolumeLabel, "volume label", Is<ITextControl>, {8, 573, 118, 595}},
    {kCtrlTagMasterVolumeValue, "volume value", Is<ITextControl>, {118, 573, 228, 595}},
    {kCtrlTagMasterVolume, "volume slider", Is<IVSliderControl>, {18, 590.5f, 218, 614.5f}},
    {kCtrlTagMidiIndicator, "MIDI light", Is<ILambdaControl>, {482, 573, 542, 612}},
    {kCtrlTagRiserTitle, "riser title", Is<ITextControl>, {12, 246, 603.6f, 266}},
    {kCtrlTagStutterRate, "RATE", Is<IVKnobControl>, {63.1f, 274, 158.1f, 384}},
    {kCtrlTagStutterDepth, "DEPTH", Is<IVKnobControl>, {260.3f, 274, 355.3f, 384}},
    {kCtrlTagRiserVolume, "riser VOLUME", Is<IVKnobControl>, {457.5f, 274, 552.5f, 384}},
    {kCtrlTagOfflineTitle, "offline title", Is<ITextControl>, {12, 390, 603.6f, 408}},
    {kCtrlTagLush, "LUSH", Is<IVKnobControl>, {41.16f, 412, 101.16f, 492}},
    {kCtrlTagRiserLength, "LENGTH", Is<IVKnobControl>, {159.48f, 412, 219.48f, 492}},
    {kCtrlTagFadeIn, "FADE IN", Is<IVKnobControl>, {277.8f, 412, 337.8f, 492}},
    {kCtrlTagRiserRelease, "release", Is<ReleaseKnobControl>, {396.12f, 412, 456.12f, 492}},
    {kCtrlTagStretchQuality, "QUALITY", Is<IVTabSwitchControl>, {504.44f, 427, 584.44f, 477}},
    {kCtrlTagHitTitle, "hit title", Is<ITextControl>, {623.6f, 246, 1012, 266}},
    {kCtrlTagHitVolume, "hit VOLUME", Is<IVKnobControl>, {770.3f, 274, 865.3f, 384}},
    {kCtrlTagHitPreview, "hit preview", Is<mokan::HitPreviewControl>, {625.6f, 388, 1010, 467}},
    {kCtrlTagLogo, "logo", Is<HomepageLogoControl>, {910, 471, 990, 551}},
    {kCtrlTagDonateButton, "DONATE", Is<IVButtonControl>, {638.6f, 498, 768.6f, 524}},
};
// One entry per tag, checked at compile time, so a new tag without a placement stops the build.
static_assert(std::size(kPlacements) == kNumCtrlTags);

class LayoutTest : public PluginEditorTest
{
};

TEST_F(LayoutTest, At1024By620EveryControlHasItsClassItsRectangleAndItsPlaceInTheDrawingOrder)
{
  IGraphics& g = OpenEditor();
  // Asserted rather than expected: the loop below reads up to index kNumCtrlTags and would
  // otherwise run past the controls.
  ASSERT_EQ(g.NControls(), 1 + kNumCtrlTags);
  EXPECT_NE(dynamic_cast<IPanelControl*>(g.GetControl(0)), nullptr) << "the window background comes first";
  for (int i = 0; i < kNumCtrlTags; ++i)
  {
    const Placement& p = kPlacements[i];
    IControl* control = g.GetControl(i + 1);
    ASSERT_NE(control, nullptr);
    // Checks the position in the drawing order, which decides which of two overlapping controls is
    // drawn and hit on top.
    EXPECT_EQ(control->GetTag(), p.tag) << p.name << " is control " << i + 1 << " of the drawing order";
    // The tag lookup must resolve to this very object and not only to some control carrying the
    // same tag.
    EXPECT_EQ(g.GetControlWithTag(p.tag), control) << p.name;
    // typeid gives the runtime class name for the failure message. Its spelling depends on the
    // compiler, so it is used only for diagnosis.
    EXPECT_TRUE(p.isExpectedClass(control)) << p.name << " is a " << typeid(*control).name();
    EXPECT_STREQ(control->GetGroup(), "") << p.name;
    ExpectRect(control->GetRECT(), p.rect, p.name);
  }
}

TEST_F(LayoutTest, AtTheSmallestWindowTheRiserAndHitCardsShareTheWidthAndTheSampleLineCoversTheStatus)
{
  IGraphics& g = OpenEditor(800, 620);
  // At 800 px the three riser knobs step by 193.1 - 40.7 = 152.4 px, against 197.2 px at 1024. The
  // hit VOLUME knob keeps its 95 px width (591.1..686.1), so only positions shrink with the
  // window.
  EXPECT_NEAR(mokan::ComputeLayoutMetrics(800, 620).split, 479.2f, kTolerance);
  EXPECT_NEAR(ControlAt(kCtrlTagStutterRate).GetRECT().L, 40.7f, kTolerance);
  EXPECT_NEAR(ControlAt(kCtrlTagStutterDepth).GetRECT().L, 193.1f, kTolerance);
  EXPECT_NEAR(ControlAt(kCtrlTagRiserVolume).GetRECT().L, 345.5f, kTolerance);
  const IRECT hitVolume = ControlAt(kCtrlTagHitVolume).GetRECT();
  EXPECT_NEAR(hitVolume.L, 591.1f, kTolerance);
  EXPECT_NEAR(hitVolume.R, 686.1f, kTolerance);
  // The logo keeps its 80 px and is centred in its 120 px cell: 666 + 20 = 686 and 786 - 20 = 766,
  // both centred on 726.
  ExpectRect(ControlAt(kCtrlTagLogo).GetRECT(), IRECT(686, 471, 766, 551), "logo");
  ExpectRect(mokan::LogoCell(mokan::ComputeLayoutMetrics(800, 620)), IRECT(666, 471, 786, 551), "logo cell");
  // DONATE keeps its 130 px width and sits 638.6 - 504.2 = 134.4 px further left than at 1024.
  ExpectRect(ControlAt(kCtrlTagDonateButton).GetRECT(), IRECT(504.2f, 498, 634.2f, 524), "DONATE");

  const IRECT status = ControlAt(kCtrlTagStatus).GetRECT();
  const IRECT sampleLine = ControlAt(kCtrlTagSampleName).GetRECT();
  // At 800 px the status line (420..660) and the sample line (492..792) share 492..660 in x, so
  // the drawing order below decides which one is seen there.
  EXPECT_FLOAT_EQ(status.L, 420.f);
  EXPECT_FLOAT_EQ(status.R, 660.f);
  EXPECT_FLOAT_EQ(sampleLine.L, 492.f);
  EXPECT_FLOAT_EQ(sampleLine.R, 792.f);
  // Both indices start at -1 and stay there if a tag is not found. The scan covers every control,
  // including the background at index 0.
  int statusIndex = -1;
  int sampleLineIndex = -1;
  for (int i = 0; i < g.NControls(); ++i)
  {
    if (g.GetControl(i)->GetTag() == kCtrlTagStatus)
      statusIndex = i;
    if (g.GetControl(i)->GetTag() == kCtrlTagSampleName)
      sampleLineIndex = i;
  }
  // A later index means drawn later, so the sample line is painted over the status line where they
  // overlap.
  EXPECT_GT(sampleLineIndex, statusIndex) << "the sample line is drawn over the status line";
}

TEST_F(LayoutTest, ATwiceAsHighWindowGrowsHeaderFooterAndWaveformCardOnly)
{
  OpenEditor(1024, 1240);
  // The metrics are computed apart from the open editor, and the control rectangles below are
  // checked against the same numbers. Header 60 → 120 and footer 55 → 110 double, the card height
  // goes 170 → 340, cardBottom = 120 + 4 + 340 = 464, and footerTop = 1240 - 110 = 1130.
  const mokan::LayoutMetrics m = mokan::ComputeLayoutMetrics(1024, 1240);
  EXPECT_FLOAT_EQ(m.header, 120.f);
  EXPECT_FLOAT_EQ(m.footer, 110.f);
  EXPECT_FLOAT_EQ(m.cardHeight, 340.f);
  EXPECT_FLOAT_EQ(m.cardBottom, 464.f);
  EXPECT_FLOAT_EQ(m.footerTop, 1130.f);

  ExpectRect(ControlAt(kCtrlTagHeaderPanel).GetRECT(), IRECT(0, 0, 1024, 120), "header");
  ExpectRect(ControlAt(kCtrlTagWaveformCard).GetRECT(), IRECT(4, 124, 1020, 464), "waveform card");
  ExpectRect(ControlAt(kCtrlTagFooterPanel).GetRECT(), IRECT(0, 1130, 1024, 1240), "footer");
  ExpectRect(ControlAt(kCtrlTagHitPreview).GetRECT(), IRECT(625.6f, 618, 1010, 1032), "hit preview");
  // The knobs move down by the card's growth, 464 - 234 = 230, so 274 becomes 504. Their 95 x 110
  // size is the same as at 620 px.
  for (const int tag : {kCtrlTagStutterRate, kCtrlTagStutterDepth, kCtrlTagRiserVolume, kCtrlTagHitVolume})
  {
    const IRECT r = ControlAt(tag).GetRECT();
    EXPECT_FLOAT_EQ(r.T, 504.f) << tag;
    EXPECT_NEAR(r.W(), 95.f, kTolerance) << tag;
    EXPECT_FLOAT_EQ(r.H(), 110.f) << tag;
  }
  // The smaller offline knobs also keep their 60 x 80 size from the default window.
  for (const int tag : {kCtrlTagLush, kCtrlTagRiserLength, kCtrlTagFadeIn, kCtrlTagRiserRelease})
  {
    const IRECT r = ControlAt(tag).GetRECT();
    EXPECT_NEAR(r.W(), 60.f, kTolerance) << tag;
    EXPECT_FLOAT_EQ(r.H(), 80.f) << tag;
  }
}

TEST_F(LayoutTest, AResizeMovesEveryControlToTheRectangleOfAFreshEditorOfThatSizeAndChangesNothingElse)
{
  struct Size
  {
    int width, height;
  };
  // The odd sizes test non-round arithmetic. The last size is the default, where the resize
  // changes nothing and Resize may report false (see the assertion below).
  for (const Size size : {Size{800, 620}, Size{1024, 1240}, Size{1333, 777}, Size{2049, 901}, Size{1024, 620}})
  {
    const std::string where = " at " + std::to_string(size.width) + " x " + std::to_string(size.height);
    // A fresh editor of that size, of another instance, as a reference.
    MOKAN other{iplug::InstanceInfo{}};
    mokan::InstallEditor(other);
    // Replaces the graphics factory so that this instance opens directly at the target size
    // instead of the default one.
    other.mMakeGraphicsFunc = [&other, size] { return MakeGraphics(other, size.width, size.height, 60, 1.f); };
    IGraphics* fresh = other.OpenHeadless(std::make_unique<RecordingBackend>());
    ASSERT_NE(fresh, nullptr);
    // Without this check, a reference opened at the wrong size would make every comparison below
    // meaningless.
    ASSERT_EQ(fresh->Width(), size.width);
    std::vector<IRECT> rects;
    std::vector<IRECT> targets;
    // Walks the tags as the numbers 0 to kNumCtrlTags - 1 and records both the drawn rectangle and
    // the target rectangle, which is the area that takes the mouse.
    for (int tag = 0; tag < kNumCtrlTags; ++tag)
    {
      rects.push_back(fresh->GetControlWithTag(tag)->GetRECT());
      targets.push_back(fresh->GetControlWithTag(tag)->GetTargetRECT());
    }

    // An editor opened at the default size, played with, then resized.
    MOKAN resized{iplug::InstanceInfo{}};
    mokan::InstallEditor(resized);
    IGraphics& g = *resized.OpenHeadless(std::make_unique<RecordingBackend>());
    auto& status = dynamic_cast<ITextControl&>(*g.GetControlWithTag(kCtrlTagStatus));
    status.SetStr("Export saved");
    g.GetControlWithTag(kCtrlTagPreviewPlay)->SetDisabled(false);
    // Keeps the control pointers so the checks after the resize can test identity and not just
    // equal contents.
    std::vector<IControl*> before;
    for (int i = 0; i < g.NControls(); ++i)
      before.push_back(g.GetControl(i));
    // A false result is accepted only for 1024 x 620, the size the editor already has.
    ASSERT_TRUE(g.Resize(size.width, size.height) || (size.width == 1024 && size.height == 620));
    g.RunLayout(); // a second move changes nothing either

    ASSERT_EQ(g.NControls(), 1 + kNumCtrlTags) << where;
    for (int i = 0; i < g.NControls(); ++i)
      EXPECT_EQ(g.GetControl(i), before[static_cast<size_t>(i)]) << "no control is created or removed" << where;
    EXPECT_EQ(g.GetControl(0)->GetRECT(), IRECT(0, 0, size.width, size.height)) << "background" << where;
    for (int tag = 0; tag < kNumCtrlTags; ++tag)
    {
      // Exact equality, not the tolerance used elsewhere: a resized layout must produce the very
      // same floats as a fresh editor of that size.
      EXPECT_EQ(g.GetControlWithTag(tag)->GetRECT(), rects[static_cast<size_t>(tag)]) << "tag " << tag << where;
      EXPECT_EQ(g.GetControlWithTag(tag)->GetTargetRECT(), targets[static_cast<size_t>(tag)]) << "tag " << tag << where;
    }
    // The state changed before the resize survives it, and the controls not touched (stop button,
    // pill) keep their initial settings.
    EXPECT_STREQ(status.GetStr(), "Export saved") << where;
    EXPECT_FALSE(g.GetControlWithTag(kCtrlTagPreviewPlay)->IsDisabled()) << where;
    EXPECT_TRUE(g.GetControlWithTag(kCtrlTagPreviewStop)->IsDisabled()) << where;
    EXPECT_TRUE(g.GetControlWithTag(kCtrlTagTransportBar)->GetIgnoreMouse()) << where;
  }
}

TEST_F(LayoutTest, TextsPanelsCardsThePillAndTheMidiLightLetTheMouseThroughAndTheButtonsStartDisabled)
{
  OpenEditor();
  const std::set<int> passThrough = {kCtrlTagTitle,        kCtrlTagSampleName,   kCtrlTagHeaderPanel,
                                     kCtrlTagWaveformCard, kCtrlTagRiserCard,    kCtrlTagHitCard,
                                     kCtrlTagFooterPanel,  kCtrlTagVersion,      kCtrlTagMidiIndicator,
                                     kCtrlTagBpm,          kCtrlTagRiserTitle,   kCtrlTagOfflineTitle,
                                     kCtrlTagHitTitle,     kCtrlTagStatus,       kCtrlTagMasterVolumeLabel,
                                     kCtrlTagMasterVolumeValue, kCtrlTagTransportBar};
  const std::set<int> disabled = {kCtrlTagPreviewPlay, kCtrlTagPreviewStop, kCtrlTagExportButton};
  for (int tag = 0; tag < kNumCtrlTags; ++tag)
  {
    // The loop covers every tag, so any control not in passThrough must take the mouse. The count
    // is 0 or 1 because the container is a set.
    EXPECT_EQ(ControlAt(tag).GetIgnoreMouse(), passThrough.count(tag) == 1) << "tag " << tag;
    // Only the play, stop and export buttons start disabled. Every other control must start
    // enabled.
    EXPECT_EQ(ControlAt(tag).IsDisabled(), disabled.count(tag) == 1) << "tag " << tag;
  }
}

TEST_F(LayoutTest, TheTenTextsStartWithTheirStringsFontsSizesColoursAndAlignments)
{
  OpenEditor();
  struct Text
  {
    int tag;
    const char* str;
    const char* font;
    float size;
    IColor color;
    EAlign align;
  };
  // Built from kVersionString, so the expectation follows the version constant instead of
  // repeating it.
  const std::string version = std::string("MOKAN v") + mokan::kVersionString;
  const Text texts[] = {
      {kCtrlTagTitle, "MOKAN", kFontBold, 44, kColorGold, EAlign::Near},
      {kCtrlTagStatus, "", kFontRegular, 14, kColorWhite, EAlign::Center},
      {kCtrlTagSampleName, "No sample loaded", kFontRegular, 15, kColorTextPrimary, EAlign::Far},
      {kCtrlTagBpm, "BPM: \u2014", kFontRegular, 14, kColorTextSecondary, EAlign::Far},
      {kCtrlTagVersion, version.c_str(), kFontRegular, 13, kColorTextPrimary, EAlign::Far},
      {kCtrlTagMasterVolumeLabel, "VOLUME", kFontRegular, 14, kColorTextPrimary, EAlign::Center},
      {kCtrlTagMasterVolumeValue, "100%", kFontRegular, 14, kColorTextSecondary, EAlign::Center},
      {kCtrlTagRiserTitle, "RISER \u2014 REAL-TIME", kFontBold, 17, kColorGold, EAlign::Near},
      {kCtrlTagOfflineTitle, "OFFLINE", kFontBold, 17, kColorSteel, EAlign::Near},
      {kCtrlTagHitTitle, "HIT", kFontBold, 17, kColorBlue, EAlign::Near},
  };
  for (const Text& t : texts)
  {
    auto& control = Control<ITextControl>(t.tag);
    EXPECT_STREQ(control.GetStr(), t.str);
    // Every text is centred vertically (EVAlign::Middle). The whole style is compared through
    // IText's operator==, so a wrong font, size, colour or alignment fails the same check.
    const IText expected(t.size, t.color, t.font, t.align, EVAlign::Middle);
    // The comparison result is asserted as a bool, so the message carries the string as a label
    // instead of printing the two IText values.
    EXPECT_TRUE(control.GetText() == expected) << t.str;
  }
}

TEST_F(LayoutTest, KnobsSliderAndSwitchAreBoundToTheirParametersWithTheirLabelsAndStyles)
{
  OpenEditor();
  struct Bound
  {
    int tag;
    int paramIdx;
    const char* label;
    IColor arc;        // extra colour 1
    float widgetFrac;
  };
  const Bound bound[] = {
      {kCtrlTagStutterRate, kParamStutterRate, "RATE", kColorGold, 0.75f},
      {kCtrlTagStutterDepth, kParamStutterDepth, "DEPTH", kColorGold, 0.75f},
      {kCtrlTagRiserVolume, kParamRiserVolume, "VOLUME", kColorGold, 0.75f},
      {kCtrlTagLush, kParamLush, "LUSH", kColorSteel, 0.8f},
      {kCtrlTagRiserLength, kParamRiserLength, "LENGTH", kColorSteel, 0.8f},
      {kCtrlTagFadeIn, kParamFadeIn, "FADE IN", kColorSteel, 0.8f},
      {kCtrlTagRiserRelease, kParamRiserRelease, "RELEASE", kColorSteel, 0.8f},
      {kCtrlTagHitVolume, kParamHitVolume, "VOLUME", kColorBlue, 0.75f},
      {kCtrlTagStretchQuality, kParamStretchQuality, "QUALITY", kColorSteel, 0.55f},
      {kCtrlTagMasterVolume, kParamMasterVolume, "", kColorGold, 1.f},
  };
  for (const Bound& b : bound)
  {
    IControl& control = ControlAt(b.tag);
    // Each control must be bound to its parameter index, so moving it changes that parameter.
    EXPECT_EQ(control.GetParamIdx(), b.paramIdx) << b.label;
    // All ten are IVectorBase controls. The assertion stops before reading the style through a
    // null pointer.
    auto* vector = dynamic_cast<IVectorBase*>(&control);
    ASSERT_NE(vector, nullptr) << b.label;
    EXPECT_STREQ(vector->GetLabelStr(), b.label);
    EXPECT_EQ(vector->GetStyle().GetColor(kX1), b.arc) << b.label;
    EXPECT_FLOAT_EQ(vector->GetStyle().widgetFrac, b.widgetFrac) << b.label;
    // Shadows are off for every bound control.
    EXPECT_FALSE(vector->GetStyle().drawShadows) << b.label;
  }
  // One knob of each colour group (gold, steel, blue) is sampled for the behaviour the groups
  // share.
  for (const int tag : {kCtrlTagStutterRate, kCtrlTagLush, kCtrlTagHitVolume})
  {
    auto& knob = Control<IVKnobControl>(tag);
    EXPECT_TRUE(knob.IsValueEditable());
    // A gearing of 4 combined with a vertical direction sets the drag sensitivity. The
    // release-knob test works through a drag at this gearing.
    EXPECT_DOUBLE_EQ(knob.GetGearing(), 4.0);
    EXPECT_EQ(knob.GetDirection(), EDirection::Vertical);
    // The knob sweeps 270 degrees, from -135 at the minimum to +135 at the maximum.
    EXPECT_FLOAT_EQ(knob.ValueToAngle(0.0), -135.f);
    EXPECT_FLOAT_EQ(knob.ValueToAngle(1.0), 135.f);
    // The label sits at the bottom of its box and the value at the top of its box.
    EXPECT_EQ(knob.GetStyle().labelText.mVAlign, EVAlign::Bottom);
    EXPECT_EQ(knob.GetStyle().valueText.mVAlign, EVAlign::Top);
  }
  const IVStyle gold = Control<IVKnobControl>(kCtrlTagStutterRate).GetStyle();
  EXPECT_EQ(gold.GetColor(kFG), IColor(255, 122, 104, 40));
  EXPECT_EQ(gold.GetColor(kFR), IColor(255, 74, 58, 16));
  EXPECT_EQ(gold.GetColor(kPR), kColorGold);

  auto& slider = Control<IVSliderControl>(kCtrlTagMasterVolume);
  EXPECT_EQ(slider.GetDirection(), EDirection::Horizontal);
  EXPECT_FALSE(slider.GetStyle().showLabel);
  EXPECT_FALSE(slider.GetStyle().showValue);
  EXPECT_EQ(slider.GetStyle().GetColor(kFR), kColorKnobTrack);
  // The highlight is gold at alpha 38 of 255, about 15 % opacity.
  EXPECT_EQ(slider.GetStyle().GetColor(kHL), kColorGold.WithAlpha(38));

  auto& quality = Control<IVTabSwitchControl>(kCtrlTagStretchQuality);
  // Asserted so that GetOption(1) below stays in range.
  ASSERT_EQ(quality.NStates(), 2);
  EXPECT_STREQ(quality.GetOption(0), "HIGH");
  EXPECT_STREQ(quality.GetOption(1), "LOW");

  auto& load = Control<IVButtonControl>(kCtrlTagLoadButton);
  EXPECT_STREQ(load.GetLabelStr(), "LOAD SAMPLE");
  EXPECT_EQ(load.GetStyle().GetColor(kFR), kColorGold);
  EXPECT_FLOAT_EQ(load.GetStyle().frameThickness, 1.5f);
  EXPECT_EQ(load.GetStyle().labelText.mFGColor, kColorGold);
  auto& donate = Control<IVButtonControl>(kCtrlTagDonateButton);
  EXPECT_STREQ(donate.GetLabelStr(), "DONATE");
  EXPECT_EQ(donate.GetStyle().GetColor(kFR), kColorBlue);
  EXPECT_FLOAT_EQ(donate.GetStyle().labelText.mSize, 14.f);

  EXPECT_EQ(Control<IconButtonControl>(kCtrlTagPreviewPlay).GetIcon(), IconButtonControl::kIconPlay);
  EXPECT_EQ(Control<IconButtonControl>(kCtrlTagPreviewStop).GetIcon(), IconButtonControl::kIconStop);
  EXPECT_EQ(Control<IconButtonControl>(kCtrlTagExportButton).GetIcon(), IconButtonControl::kIconExport);
  // A valid bitmap means the logo image was loaded from the editor's resources.
  EXPECT_TRUE(Control<HomepageLogoControl>(kCtrlTagLogo).GetBitmap().IsValid());

  // The window's furniture.
  EXPECT_TRUE(UI().GetLayoutOnResize());
  EXPECT_TRUE(UI().TooltipsEnabled());
  ASSERT_NE(UI().GetCornerResizer(), nullptr);
  // In Size mode, dragging the corner changes the window's size rather than scaling it, which is
  // what makes the layout recompute.
  EXPECT_EQ(UI().GetCornerResizer()->GetMode(), EUIResizerMode::Size);
}

// Which control a file dropped at a point reaches: texts, panels, cards, the
// pill, the MIDI light and disabled buttons let it through to the waveform
// or, outside the waveform, to the drop target; every other control takes
// it, does nothing with it and refuses it.
TEST_F(LayoutTest, ADroppedFileReachesTheWaveformOrTheDropTargetThroughEverythingThatLetsTheMouseThrough)
{
  IGraphics& g = OpenEditor();
  IControl* waveform = g.GetControlWithTag(kCtrlTagWaveform);
  IControl* dropTarget = g.GetControlWithTag(kCtrlTagDropTarget);
  struct Drop
  {
    const char* where;
    float x, y;
    int receiver; // tag
  };
  // Returns the whole rectangle, not its centre. The centre is taken below with MW and MH.
  auto centreOf = [&g](int tag) { return g.GetControlWithTag(tag)->GetRECT(); };
  const IRECT pill = centreOf(kCtrlTagTransportBar);
  const IRECT play = centreOf(kCtrlTagPreviewPlay);
  // Each point is picked from the default rectangles. The status line point (700, 40) lies left of
  // the sample line's 716. The export point (595, 31) lies inside 580..610 x 16..46. The point (6,
  // 150) lies on the waveform card but outside the waveform's 10..1014, so it reaches the drop
  // target.
  const Drop drops[] = {
      {"title", 100, 30, kCtrlTagDropTarget},
      {"status line", 700, 40, kCtrlTagDropTarget},
      {"sample line", 900, 20, kCtrlTagDropTarget},
      {"tempo", 900, 48, kCtrlTagDropTarget},
      {"header panel", 350, 5, kCtrlTagDropTarget},
      {"disabled export button", 595, 31, kCtrlTagDropTarget},
      {"waveform card's edge", 6, 150, kCtrlTagDropTarget},
      {"waveform", 300, 150, kCtrlTagWaveform},
      {"transport pill between the buttons", pill.MW(), pill.MH(), kCtrlTagWaveform},
      {"disabled play button", play.MW(), play.MH(), kCtrlTagWaveform},
      {"riser card", 30, 540, kCtrlTagDropTarget},
      {"riser title", 100, 256, kCtrlTagDropTarget},
      {"offline title", 100, 399, kCtrlTagDropTarget},
      {"hit card", 640, 540, kCtrlTagDropTarget},
      {"hit title", 700, 256, kCtrlTagDropTarget},
      {"footer", 350, 600, kCtrlTagDropTarget},
      {"version", 950, 590, kCtrlTagDropTarget},
      {"volume label", 60, 584, kCtrlTagDropTarget},
      {"volume value", 170, 584, kCtrlTagDropTarget},
      {"MIDI light", 512, 592, kCtrlTagDropTarget},
      {"RATE knob", 110, 330, kCtrlTagStutterRate},
      {"release knob", 426, 460, kCtrlTagRiserRelease},
      {"quality switch", 544, 460, kCtrlTagStretchQuality},
      {"volume slider", 118, 605, kCtrlTagMasterVolume},
      {"load button", 492, 31, kCtrlTagLoadButton},
      {"hit preview", 800, 430, kCtrlTagHitPreview},
      {"logo", 950, 511, kCtrlTagLogo},
      {"DONATE", 700, 511, kCtrlTagDonateButton},
  };
  for (const Drop& d : drops)
  {
    // These expectations treat pass-through and disabled controls as transparent: the receiver is
    // the topmost control under the point that is neither.
    EXPECT_EQ(g.GetMouseControl(d.x, d.y), g.GetControlWithTag(d.receiver)) << d.where;
    // Only the two that load a file accept it; the drag source hears of it.
    EXPECT_EQ(g.CanDrop(d.x, d.y), d.receiver == kCtrlTagWaveform || d.receiver == kCtrlTagDropTarget) << d.where;
  }

  // An enabled button takes the drop: the pill's play button once enabled.
  g.GetControlWithTag(kCtrlTagPreviewPlay)->SetDisabled(false);
  // Once play is enabled, the same point that reached the waveform before now stops at the button.
  EXPECT_EQ(g.GetMouseControl(play.MW(), play.MH()), g.GetControlWithTag(kCtrlTagPreviewPlay));
  EXPECT_NE(g.GetMouseControl(play.MW(), play.MH()), waveform);
  EXPECT_NE(dropTarget, nullptr);
}

} // namespace
} // namespace editortest
