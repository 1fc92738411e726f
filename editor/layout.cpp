#include "editor/layout.h"

#include "editor/drop_background_control.h"
#include "editor/editor_actions.h"
#include "editor/editor_drawing.h"
#include "editor/editor_resources.h"
#include "editor/editor_styles.h"
#include "editor/hit_preview_control.h"
#include "editor/homepage_logo_control.h"
#include "editor/icon_button_control.h"
#include "editor/layout_geometry.h"
#include "editor/palette.h"
#include "editor/release_knob_control.h"
#include "editor/waveform_control.h"
#include "framework/graphics/IControls.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/MOKAN.h"
#include "plugin/config.h"
#include "plugin/sample_load_job.h"

#include <string>

namespace mokan {

using namespace iplug::igraphics;

namespace {

constexpr float kCardRadius = 6.f;

// The framework's arguments of a knob: value editable by text entry, not
// drawn in the widget, 270 degrees from the lower left, vertical drag.
IVKnobControl* MakeKnob(const IRECT& r, int paramIdx, const char* label, const IVStyle& style)
{
  return new IVKnobControl(r, paramIdx, label, style, true, false, -135.f, 135.f, -135.f, EDirection::Vertical,
                           kDefaultGearing, 2.f);
}

ITextControl* MakeText(const IRECT& r, const char* str, const char* font, float size, const IColor& color,
                       EAlign align)
{
  return new ITextControl(r, str, gui::EditorText(font, size, color, align, EVAlign::Middle), DEFAULT_BGCOLOR, false);
}

ILambdaControl* MakeDrawn(const IRECT& r, ILambdaDrawFunction draw)
{
  return new ILambdaControl(r, std::move(draw), 100, false, false, iplug::kNoParameter, false);
}

void Attach(IGraphics& g, IControl* control, int tag) { g.AttachControl(control, tag, ""); }

// Texts, panels, cards and the MIDI light let clicks and dropped files pass
// to the control beneath.
constexpr int kIgnoreMouseTags[] = {kCtrlTagTitle,       kCtrlTagSampleName,        kCtrlTagHeaderPanel,
                                    kCtrlTagWaveformCard, kCtrlTagRiserCard,         kCtrlTagHitCard,
                                    kCtrlTagFooterPanel, kCtrlTagVersion,           kCtrlTagMidiIndicator,
                                    kCtrlTagBpm,         kCtrlTagRiserTitle,        kCtrlTagOfflineTitle,
                                    kCtrlTagHitTitle,    kCtrlTagStatus,            kCtrlTagMasterVolumeLabel,
                                    kCtrlTagMasterVolumeValue};

// The order in which a resize moves the controls.
constexpr int kMoveOrder[] = {
    kCtrlTagHeaderPanel,  kCtrlTagWaveformCard,     kCtrlTagWaveform,          kCtrlTagTransportBar,
    kCtrlTagPreviewPlay,  kCtrlTagPreviewStop,      kCtrlTagRiserCard,         kCtrlTagHitCard,
    kCtrlTagFooterPanel,  kCtrlTagTitle,            kCtrlTagLoadButton,        kCtrlTagExportButton,
    kCtrlTagStatus,       kCtrlTagSampleName,       kCtrlTagBpm,               kCtrlTagVersion,
    kCtrlTagMasterVolumeLabel, kCtrlTagMasterVolumeValue, kCtrlTagMasterVolume, kCtrlTagMidiIndicator,
    kCtrlTagRiserTitle,   kCtrlTagStutterRate,      kCtrlTagStutterDepth,      kCtrlTagRiserVolume,
    kCtrlTagOfflineTitle, kCtrlTagLush,             kCtrlTagRiserLength,       kCtrlTagFadeIn,
    kCtrlTagRiserRelease, kCtrlTagStretchQuality,   kCtrlTagHitTitle,          kCtrlTagHitVolume,
    kCtrlTagHitPreview,   kCtrlTagLogo,             kCtrlTagDonateButton,      kCtrlTagDropTarget};
static_assert(std::size(kMoveOrder) == kNumCtrlTags, "a resize moves every tagged control");

void MoveControls(IGraphics& g)
{
  g.GetControl(0)->SetTargetAndDrawRECTs(g.GetBounds()); // the window background
  const ControlRects rects = ComputeControlRects(g.Width(), g.Height());
  for (const int tag : kMoveOrder)
    if (IControl* control = g.GetControlWithTag(tag))
      control->SetTargetAndDrawRECTs(rects[tag]);
}

void CreateWaveformSection(IGraphics& g, MOKAN& plug, const ControlRects& r)
{
  Attach(g, new DropBackgroundControl(r[kCtrlTagDropTarget], &plug), kCtrlTagDropTarget);
  Attach(g, new IPanelControl(r[kCtrlTagHeaderPanel], gui::kColorHeaderBg, false), kCtrlTagHeaderPanel);
  Attach(g, MakeDrawn(r[kCtrlTagWaveformCard], MakeCardDrawing(gui::kColorWaveformBg, kCardRadius)),
         kCtrlTagWaveformCard);
  Attach(g, new WaveformControl(r[kCtrlTagWaveform]), kCtrlTagWaveform);
  Attach(g, MakeDrawn(r[kCtrlTagTransportBar], DrawTransportPill), kCtrlTagTransportBar);
  g.GetControlWithTag(kCtrlTagTransportBar)->SetIgnoreMouse(true);
  Attach(g, new IconButtonControl(r[kCtrlTagPreviewPlay], IconButtonControl::kIconPlay, gui::kColorGold,
                                  MakePlayAction(plug)),
         kCtrlTagPreviewPlay);
  Attach(g, new IconButtonControl(r[kCtrlTagPreviewStop], IconButtonControl::kIconStop, gui::kColorBlue,
                                  MakeStopAction(plug)),
         kCtrlTagPreviewStop);
  // Nothing to play yet: the idle handler enables them.
  g.GetControlWithTag(kCtrlTagPreviewPlay)->SetDisabled(true);
  g.GetControlWithTag(kCtrlTagPreviewStop)->SetDisabled(true);
  if (auto* waveform = dynamic_cast<WaveformControl*>(g.GetControlWithTag(kCtrlTagWaveform)))
    waveform->mDropFunc = MakeWaveformDropFunction(plug);
}

void CreateHeaderAndFooter(IGraphics& g, MOKAN& plug, const ControlRects& r)
{
  Attach(g, MakeDrawn(r[kCtrlTagRiserCard], MakeCardDrawing(gui::kColorDarkGrey, kCardRadius)), kCtrlTagRiserCard);
  Attach(g, MakeDrawn(r[kCtrlTagHitCard], MakeCardDrawing(gui::kColorDarkGrey, kCardRadius)), kCtrlTagHitCard);
  Attach(g, new IPanelControl(r[kCtrlTagFooterPanel], gui::kColorHeaderBg, false), kCtrlTagFooterPanel);

  Attach(g, MakeText(r[kCtrlTagTitle], kPluginName, gui::kFontBold, 44.f, gui::kColorGold, EAlign::Near),
         kCtrlTagTitle);
  Attach(g, new IVButtonControl(r[kCtrlTagLoadButton], MakeLoadAction(plug), "LOAD SAMPLE", gui::LoadButtonStyle(),
                                true, true, EVShape::Rectangle),
         kCtrlTagLoadButton);
  Attach(g, new IconButtonControl(r[kCtrlTagExportButton], IconButtonControl::kIconExport, gui::kColorBlue,
                                  MakeExportAction(plug)),
         kCtrlTagExportButton);
  g.GetControlWithTag(kCtrlTagExportButton)->SetDisabled(true); // nothing to export yet
  Attach(g, MakeText(r[kCtrlTagStatus], "", gui::kFontRegular, 14.f, gui::kColorWhite, EAlign::Center),
         kCtrlTagStatus);
  Attach(g,
         MakeText(r[kCtrlTagSampleName], kNoSampleLoadedText, gui::kFontRegular, 15.f, gui::kColorTextPrimary,
                  EAlign::Far),
         kCtrlTagSampleName);
  Attach(g, MakeText(r[kCtrlTagBpm], "BPM: \u2014", gui::kFontRegular, 14.f, gui::kColorTextSecondary, EAlign::Far),
         kCtrlTagBpm);

  const std::string version = std::string(kPluginName) + " v" + kVersionString;
  Attach(g, MakeText(r[kCtrlTagVersion], version.c_str(), gui::kFontRegular, 13.f, gui::kColorTextPrimary, EAlign::Far),
         kCtrlTagVersion);
  Attach(g,
         MakeText(r[kCtrlTagMasterVolumeLabel], "VOLUME", gui::kFontRegular, 14.f, gui::kColorTextPrimary,
                  EAlign::Center),
         kCtrlTagMasterVolumeLabel);
  Attach(g,
         MakeText(r[kCtrlTagMasterVolumeValue], "100%", gui::kFontRegular, 14.f, gui::kColorTextSecondary,
                  EAlign::Center),
         kCtrlTagMasterVolumeValue);
  Attach(g,
         new IVSliderControl(r[kCtrlTagMasterVolume], kParamMasterVolume, "", gui::SliderStyle(), true,
                             EDirection::Horizontal, kDefaultGearing, 8.f, 2.f, false, 0.f, 0.f),
         kCtrlTagMasterVolume);
  Attach(g, MakeDrawn(r[kCtrlTagMidiIndicator], DrawMidiLight), kCtrlTagMidiIndicator);
}

void CreateRiserSection(IGraphics& g, MOKAN& plug, const ControlRects& r)
{
  Attach(g,
         MakeText(r[kCtrlTagRiserTitle], "RISER \u2014 REAL-TIME", gui::kFontBold, 17.f, gui::kColorGold, EAlign::Near),
         kCtrlTagRiserTitle);
  const IVStyle gold = gui::GoldKnobStyle();
  Attach(g, MakeKnob(r[kCtrlTagStutterRate], kParamStutterRate, "RATE", gold), kCtrlTagStutterRate);
  Attach(g, MakeKnob(r[kCtrlTagStutterDepth], kParamStutterDepth, "DEPTH", gold), kCtrlTagStutterDepth);
  Attach(g, MakeKnob(r[kCtrlTagRiserVolume], kParamRiserVolume, "VOLUME", gold), kCtrlTagRiserVolume);

  Attach(g, MakeText(r[kCtrlTagOfflineTitle], "OFFLINE", gui::kFontBold, 17.f, gui::kColorSteel, EAlign::Near),
         kCtrlTagOfflineTitle);
  const IVStyle steel = gui::SteelKnobStyle();
  Attach(g, MakeKnob(r[kCtrlTagLush], kParamLush, "LUSH", steel), kCtrlTagLush);
  Attach(g, MakeKnob(r[kCtrlTagRiserLength], kParamRiserLength, "LENGTH", steel), kCtrlTagRiserLength);
  Attach(g, MakeKnob(r[kCtrlTagFadeIn], kParamFadeIn, "FADE IN", steel), kCtrlTagFadeIn);
  Attach(g, new ReleaseKnobControl(r[kCtrlTagRiserRelease], kParamRiserRelease, steel, MakeReleaseCommitFunction(plug)),
         kCtrlTagRiserRelease);
  Attach(g,
         new IVTabSwitchControl(r[kCtrlTagStretchQuality], kParamStretchQuality, {"HIGH", "LOW"}, "QUALITY",
                                gui::TabSwitchStyle(), EVShape::Rectangle, EDirection::Horizontal),
         kCtrlTagStretchQuality);
}

void CreateHitSection(IGraphics& g, MOKAN& plug, const ControlRects& r)
{
  Attach(g, MakeText(r[kCtrlTagHitTitle], "HIT", gui::kFontBold, 17.f, gui::kColorBlue, EAlign::Near),
         kCtrlTagHitTitle);
  Attach(g, MakeKnob(r[kCtrlTagHitVolume], kParamHitVolume, "VOLUME", gui::BlueKnobStyle()), kCtrlTagHitVolume);
  Attach(g, new HitPreviewControl(r[kCtrlTagHitPreview]), kCtrlTagHitPreview);
  if (auto* preview = dynamic_cast<HitPreviewControl*>(g.GetControlWithTag(kCtrlTagHitPreview)))
    preview->mCommitFunc = MakeHitPreviewCommitFunction(plug);
  const IBitmap logo = gui::LoadLogoBitmap(g);
  Attach(g, new HomepageLogoControl(r[kCtrlTagLogo], logo), kCtrlTagLogo);
  Attach(g, new IVButtonControl(r[kCtrlTagDonateButton], MakeDonateAction(), "DONATE", gui::DonateButtonStyle(), true,
                                true, EVShape::Rectangle),
         kCtrlTagDonateButton);
}

void CreateControls(IGraphics& g, MOKAN& plug)
{
  g.SetLayoutOnResize(true);
  g.EnableTooltips(true);
  g.AttachCornerResizer(EUIResizerMode::Size, true, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20.f);
  gui::LoadEditorFonts(g);
  // So the idle handler's next tick puts the waveform, the hit preview and
  // the tempo into the new controls.
  plug.ForgetShownDisplays();
  g.AttachPanelBackground(IPattern(gui::kColorDark));

  const ControlRects rects = ComputeControlRects(g.Width(), g.Height());
  CreateWaveformSection(g, plug, rects);
  CreateHeaderAndFooter(g, plug, rects);
  CreateRiserSection(g, plug, rects);
  CreateHitSection(g, plug, rects);

  for (const int tag : kIgnoreMouseTags)
    if (IControl* control = g.GetControlWithTag(tag))
      control->SetIgnoreMouse(true);

  const std::string line = plug.SampleLineForNewEditor();
  if (!line.empty())
    if (auto* sampleName = dynamic_cast<ITextControl*>(g.GetControlWithTag(kCtrlTagSampleName)))
      sampleName->SetStr(line.c_str());
}

} // namespace

void LayoutEditor(IGraphics& graphics, MOKAN& plug)
{
  if (graphics.NControls() > 0)
    MoveControls(graphics);
  else
    CreateControls(graphics, plug);
}

} // namespace mokan
