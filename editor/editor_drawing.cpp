/*
 * Builds the drawing callbacks for the editor's plain drawn controls, using the palette colours
 * and fixed sizes. The MIDI light maps the control's value to the alpha of a blue dot through
 * MidiLightAlpha, then writes a label in a strip along the bottom of the rectangle.
 */
#include "editor/editor_drawing.h"

#include "editor/editor_resources.h"
#include "editor/editor_styles.h"
#include "editor/palette.h"
#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace mokan {

using namespace iplug::igraphics;

namespace {

constexpr float kPillRadius = 7.f;
// These alphas are out of 255: 209 is about 82 percent opaque and 229 about 90 percent.
constexpr int kPillFillAlpha = 209;
constexpr int kPillOutlineAlpha = 229;
constexpr float kMidiDotRadius = 4.f;
constexpr float kMidiTextHeight = 12.f;
// Share of full brightness the light keeps while dark.
constexpr float kMidiDarkLevel = 0.15f;

} // namespace

ILambdaDrawFunction MakeCardDrawing(const IColor& color, float cornerRadius)
{
  return [color, cornerRadius](ILambdaControl*, IGraphics& g, IRECT& r) {
    g.FillRoundRect(color, r, cornerRadius, nullptr);
  };
}

void DrawTransportPill(ILambdaControl*, IGraphics& g, IRECT& r)
{
  g.FillRoundRect(gui::kColorDark.WithAlpha(kPillFillAlpha), r, kPillRadius, nullptr);
  g.DrawRoundRect(gui::kColorSeparator.WithAlpha(kPillOutlineAlpha), r, kPillRadius, nullptr, 1.f);
}

int MidiLightAlpha(double v)
{
  // Worked examples: v 0 gives level 0.15 and alpha 38 (38.25 truncated); v 0.5 gives 0.575 and
  // alpha 146; v 1 gives 255. The clamp keeps values outside 0 to 1 within 0 to 255.
  const float level = std::clamp(kMidiDarkLevel + (1.f - kMidiDarkLevel) * static_cast<float>(v), 0.f, 1.f);
  return static_cast<int>(255.f * level);
}

void DrawMidiLight(ILambdaControl* control, IGraphics& g, IRECT& r)
{
  // A null control is drawn dark, at value 0.
  const double v = control != nullptr ? control->GetValue() : 0.0;
  g.FillCircle(gui::kColorBlue.WithAlpha(MidiLightAlpha(v)), (r.L + r.R) / 2.f, (r.T + r.B) / 2.f, kMidiDotRadius,
               nullptr);
  // The static text record is built on the first call and shared by every later call.
  static const IText label =
      gui::EditorText(gui::kFontRegular, 11.f, gui::kColorTextPrimary, EAlign::Center, EVAlign::Top);
  // The label fills the bottom 12 pixels, while the dot is centred on the whole rectangle, so a
  // short rectangle makes them overlap.
  g.DrawText(label, "MIDI", IRECT(r.L, r.B - kMidiTextHeight, r.R, r.B));
}

} // namespace mokan
