/*
 * Plain value types shared by the graphics layer: colours, rectangles, text and vector-control
 * styles, blends, bitmap handles, input records, enumerations and callback types. IGraphics and
 * the drawing back end consume these values, and controls build them. Style types change through
 * With... methods that return a changed copy and leave the original alone, so the shared const
 * defaults can be used as starting points. The editor size limits at the end are the starting size
 * constraints that IGraphics clamps Resize against.
 */
#pragma once

// Value types, enumerations and framework defaults of the graphics layer.
// Everything here is plain data: no drawing, no platform code.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "framework/core/IPlugConstants.h"

// Only a declaration: WDL_String appears only by reference in the file-dialog callback type, so
// its definition is not needed here.
class WDL_String;

namespace iplug::igraphics {

class IControl;
class IGraphics;
class ILambdaControl;

// kNoParameter comes from the core (iplug::kNoParameter).
inline constexpr int kNoTag = -1;
// Pairs with kNoTag as the "none" value for an index; both are negative so they cannot clash with
// a real tag or index counted from 0.
inline constexpr int kNoValIdx = -1;

// ---------------------------------------------------------------------------------------------
// Colour: four channels 0..255, written (A, R, G, B).
struct IColor
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  // Channels are stored as given, with no clamping to 0..255. The default argument list makes
  // IColor() opaque black, the same as COLOR_BLACK.
  constexpr IColor(int a = 255, int r = 0, int g = 0, int b = 0) : A(a), R(r), G(g), B(b) {}

  constexpr bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  constexpr bool operator!=(const IColor& o) const { return !(*this == o); }

  // The same colour with its alpha replaced (not multiplied).
  constexpr IColor WithAlpha(int a) const { return IColor(a, R, G, B); }

  // The same colour with its alpha scaled by a weight 0..1 (used for dimming).
  IColor WithOpacity(float weight) const
  {
    // The weight is clamped first, so 1.5 acts as 1 and a negative weight as 0. Example: A = 200
    // with weight 0.5 gives lround(100.0) = 100; with weight 0.3 it gives lround(60.0) = 60.
    const float w = std::clamp(weight, 0.f, 1.f);
    return IColor(static_cast<int>(std::lround(A * w)), R, G, B);
  }
};

inline constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline constexpr IColor COLOR_WHITE(255, 255, 255, 255);
inline constexpr IColor COLOR_BLACK(255, 0, 0, 0);
inline constexpr IColor COLOR_GRAY(255, 127, 127, 127);
inline constexpr IColor COLOR_LIGHT_GRAY(255, 240, 240, 240);
inline constexpr IColor COLOR_MID_GRAY(255, 200, 200, 200);
inline constexpr IColor COLOR_DARK_GRAY(255, 70, 70, 70);
inline constexpr IColor COLOR_RED(255, 255, 0, 0);
inline constexpr IColor COLOR_GREEN(255, 0, 255, 0);
inline constexpr IColor COLOR_BLUE(255, 0, 0, 255);
// Nearly transparent black; it is the default idle colour of the corner resize handle in
// IGraphics::AttachCornerResizer.
inline constexpr IColor COLOR_TRANSLUCENT(10, 0, 0, 0);

// Fully transparent by default, so a vector control draws no background unless its style sets one.
inline constexpr IColor DEFAULT_BGCOLOR(0, 0, 0, 0);
inline constexpr IColor DEFAULT_FGCOLOR(255, 200, 200, 200);
inline constexpr IColor DEFAULT_PRCOLOR(255, 240, 240, 240);
inline constexpr IColor DEFAULT_FRCOLOR(255, 70, 70, 70);
inline constexpr IColor DEFAULT_HLCOLOR(10, 0, 0, 0);
inline constexpr IColor DEFAULT_SHCOLOR(60, 0, 0, 0);
inline constexpr IColor DEFAULT_X1COLOR(255, 0, 0, 0);
inline constexpr IColor DEFAULT_X2COLOR(255, 0, 255, 0);
inline constexpr IColor DEFAULT_X3COLOR(255, 0, 0, 255);
// Colours of the single-line text editor; IText copies them into mTextEntryBGColor and
// mTextEntryFGColor.
inline constexpr IColor DEFAULT_TEXTENTRY_BGCOLOR(255, 255, 255, 255);
inline constexpr IColor DEFAULT_TEXTENTRY_FGCOLOR(255, 0, 0, 0);
inline constexpr IColor DEFAULT_TEXT_FGCOLOR(255, 0, 0, 0);

// ---------------------------------------------------------------------------------------------
// Rectangle in logical pixels, float coordinates (fractions are kept).
struct IRECT
{
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  // Zero width or height counts as empty, and so does an inverted rectangle (R < L or B < T). A
  // NaN edge also counts as empty, since every comparison with NaN is false.
  constexpr bool Empty() const { return !(R > L && B > T); }

  // Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not,
  // so two rectangles that share an edge never both contain a point on it.
  constexpr bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  // Unlike the point test this one is closed on every edge, so a rectangle contains itself and any
  // rectangle that shares its edges.
  constexpr bool Contains(const IRECT& r) const { return r.L >= L && r.R <= R && r.T >= T && r.B <= B; }

  constexpr bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  constexpr bool operator!=(const IRECT& o) const { return !(*this == o); }

  // A positive d grows the rectangle on every side and a negative d shrinks it. Shrinking by more
  // than half the width turns it inside out, which Empty() then reports.
  constexpr IRECT GetPadded(float d) const { return IRECT(L - d, T - d, R + d, B + d); }
  // Each value is added to its own edge, so growing needs negative l and t: GetPadded(-2, -2, 2,
  // 2) equals GetPadded(2).
  constexpr IRECT GetPadded(float l, float t, float r, float b) const { return IRECT(L + l, T + t, R + r, B + b); }
  constexpr IRECT GetTranslated(float dx, float dy) const { return IRECT(L + dx, T + dy, R + dx, B + dy); }

  // These take h or w as given with no clamping: GetFromTop(80) on a rectangle 50 high reaches 30
  // below its bottom.
  constexpr IRECT GetFromTop(float h) const { return IRECT(L, T, R, T + h); }
  constexpr IRECT GetFromBottom(float h) const { return IRECT(L, B - h, R, B); }
  constexpr IRECT GetFromLeft(float w) const { return IRECT(L, T, L + w, B); }
  constexpr IRECT GetFromRight(float w) const { return IRECT(R - w, T, R, B); }
  constexpr IRECT GetReducedFromTop(float h) const { return IRECT(L, T + h, R, B); }
  constexpr IRECT GetReducedFromBottom(float h) const { return IRECT(L, T, R, B - h); }

  // A rectangle of w x h centred on this one's centre.
  constexpr IRECT GetCentredInside(float w, float h) const
  {
    // Example: (0, 0, 100, 50).GetCentredInside(20, 10) has centre (50, 25) and gives (40, 20, 60,
    // 30). A size larger than the rectangle overhangs it evenly.
    return IRECT(MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h);
  }

  // This rectangle scaled about its centre by a fraction.
  constexpr IRECT GetScaledAboutCentre(float frac) const { return GetCentredInside(W() * frac, H() * frac); }

  // The largest centred square inside.
  constexpr IRECT GetCentredSquare() const
  {
    // The shorter side wins: (0, 0, 100, 50) gives side 50 and the square (25, 0, 75, 50).
    const float side = W() < H() ? W() : H();
    return GetCentredInside(side, side);
  }

  IRECT Intersect(const IRECT& o) const
  {
    // When the rectangles do not overlap, the inverted result is collapsed to zero width or height
    // instead of being left inverted. Example: (0, 0, 10, 10) and (20, 0, 30, 10) give L = 20 and
    // R = 10, R becomes 20, and (20, 0, 20, 10) is Empty().
    IRECT r(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
    if (r.R < r.L) r.R = r.L;
    if (r.B < r.T) r.B = r.T;
    return r;
  }

  IRECT Union(const IRECT& o) const
  {
    // Empty rectangles are ignored, so a default IRECT can seed an accumulated union. When both
    // are empty, o is returned.
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }

  // Rounded outward to whole pixels (used for clipping).
  IRECT GetPixelAlignedOutward() const
  {
    // Example: (1.5, 2.2, 10.1, 20) becomes (1, 2, 11, 20). The result always covers the original,
    // so a clip built from it cuts away none of the original area.
    return IRECT(std::floor(L), std::floor(T), std::ceil(R), std::ceil(B));
  }

  // Split into n equal parts side by side (horizontal) or stacked (vertical); part i of n.
  IRECT SubRect(bool horizontal, int n, int i) const
  {
    // A non-positive n returns the whole rectangle. i is not range-checked, so i = n gives the
    // strip just past the far edge.
    if (n <= 0) return *this;
    if (horizontal)
    {
      const float w = W() / n;
      // Example: (0, 0, 90, 30) split horizontally with n = 3 and i = 1 gives w = 30 and (30, 0,
      // 60, 30).
      return IRECT(L + w * i, T, L + w * (i + 1), B);
    }
    const float h = H() / n;
    return IRECT(L, T + h * i, R, T + h * (i + 1));
  }
};

// ---------------------------------------------------------------------------------------------
// Text
enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };

// The font id buffer size; SetFont keeps at most one byte less than this, to leave room for the
// terminator.
inline constexpr int kMaxFontIdLength = 64;

struct IText
{
  float mSize = 14.f;
  IColor mFGColor = DEFAULT_TEXT_FGCOLOR;
  // This default stays in place whenever the constructor is given a null or empty font, because
  // SetFont then leaves mFont untouched.
  char mFont[kMaxFontIdLength] = "Roboto-Regular";
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f;
  IColor mTextEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;

  IText() = default;

  IText(float size, const IColor& fg, const char* font = nullptr, EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f,
        const IColor& teBG = DEFAULT_TEXTENTRY_BGCOLOR, const IColor& teFG = DEFAULT_TEXTENTRY_FGCOLOR)
    : mSize(size), mFGColor(fg), mAlign(align), mVAlign(valign), mAngle(angle), mTextEntryBGColor(teBG),
      mTextEntryFGColor(teFG)
  {
    SetFont(font);
  }

  void SetFont(const char* font)
  {
    // A null or empty name keeps the current font, so WithFont(nullptr) returns an unchanged copy.
    if (font && font[0])
    {
      // strncpy does not terminate a source of 63 bytes or more, so the last byte is set by hand.
      // Longer names are cut to 63 bytes.
      std::strncpy(mFont, font, kMaxFontIdLength - 1);
      mFont[kMaxFontIdLength - 1] = '\0';
    }
  }

  IText WithSize(float s) const { IText t(*this); t.mSize = s; return t; }
  IText WithFGColor(const IColor& c) const { IText t(*this); t.mFGColor = c; return t; }
  IText WithFont(const char* f) const { IText t(*this); t.SetFont(f); return t; }
  IText WithAlign(EAlign a) const { IText t(*this); t.mAlign = a; return t; }
  IText WithVAlign(EVAlign a) const { IText t(*this); t.mVAlign = a; return t; }

  bool operator==(const IText& o) const
  {
    // Fonts are compared by the characters of their names, not by the address of the buffer.
    return mSize == o.mSize && mFGColor == o.mFGColor && std::strcmp(mFont, o.mFont) == 0 &&
           mAlign == o.mAlign && mVAlign == o.mVAlign && mAngle == o.mAngle &&
           mTextEntryBGColor == o.mTextEntryBGColor && mTextEntryFGColor == o.mTextEntryFGColor;
  }
};

inline const IText DEFAULT_TEXT{14.f, DEFAULT_TEXT_FGCOLOR, "Roboto-Regular", EAlign::Center, EVAlign::Middle};
// Labels are anchored to the top and values to the bottom of their bounds, so with one rectangle
// the two do not overlap.
inline const IText DEFAULT_LABEL_TEXT{19.f, DEFAULT_TEXT_FGCOLOR, "Roboto-Regular", EAlign::Center, EVAlign::Top};
inline const IText DEFAULT_VALUE_TEXT{14.f, DEFAULT_TEXT_FGCOLOR, "Roboto-Regular", EAlign::Center, EVAlign::Bottom};

// ---------------------------------------------------------------------------------------------
// Vector control style
enum EVColor { kBG = 0, kFG, kPR, kFR, kHL, kSH, kX1, kX2, kX3, kNumVColors };

// Slot order: background, foreground/off, pressed/on, frame, hover highlight, shadow, extras 1-3.
struct IVColorSpec
{
  // The order follows EVColor, which is unscoped so that its values index this array directly.
  IColor mColors[kNumVColors] = {DEFAULT_BGCOLOR, DEFAULT_FGCOLOR, DEFAULT_PRCOLOR,
                                 DEFAULT_FRCOLOR, DEFAULT_HLCOLOR, DEFAULT_SHCOLOR,
                                 DEFAULT_X1COLOR, DEFAULT_X2COLOR, DEFAULT_X3COLOR};

  const IColor& GetColor(EVColor c) const { return mColors[c]; }
  void SetColor(EVColor c, const IColor& color) { mColors[c] = color; }
  const IColor& operator[](int i) const { return mColors[i]; }
  IColor& operator[](int i) { return mColors[i]; }
  bool operator==(const IVColorSpec& o) const
  {
    for (int i = 0; i < kNumVColors; ++i)
      if (mColors[i] != o.mColors[i]) return false;
    return true;
  }
};

// A default-built spec; every slot takes the DEFAULT_*COLOR value listed above.
inline const IVColorSpec DEFAULT_COLOR_SPEC{};

struct IVStyle
{
  bool hideCursor = true;
  bool showLabel = true;
  bool showValue = true;
  bool drawFrame = true;
  bool drawShadows = true;
  bool emboss = false;
  float roundness = 0.f;
  float frameThickness = 1.f;
  float shadowOffset = 3.f;
  float widgetFrac = 1.f;
  float angle = 0.f;
  IVColorSpec colorSpec = DEFAULT_COLOR_SPEC;
  IText labelText = DEFAULT_LABEL_TEXT;
  IText valueText = DEFAULT_VALUE_TEXT;

  const IColor& GetColor(EVColor c) const { return colorSpec.GetColor(c); }

  // Each With... call returns a copy, so calls can be chained without touching the source:
  // DEFAULT_STYLE.WithRoundness(0.5f).WithDrawShadows(false).
  IVStyle WithHideCursor(bool v) const { IVStyle s(*this); s.hideCursor = v; return s; }
  IVStyle WithShowLabel(bool v) const { IVStyle s(*this); s.showLabel = v; return s; }
  IVStyle WithShowValue(bool v) const { IVStyle s(*this); s.showValue = v; return s; }
  IVStyle WithDrawFrame(bool v) const { IVStyle s(*this); s.drawFrame = v; return s; }
  IVStyle WithDrawShadows(bool v) const { IVStyle s(*this); s.drawShadows = v; return s; }
  IVStyle WithEmboss(bool v) const { IVStyle s(*this); s.emboss = v; return s; }
  IVStyle WithRoundness(float v) const { IVStyle s(*this); s.roundness = v; return s; }
  IVStyle WithFrameThickness(float v) const { IVStyle s(*this); s.frameThickness = v; return s; }
  IVStyle WithShadowOffset(float v) const { IVStyle s(*this); s.shadowOffset = v; return s; }
  IVStyle WithWidgetFrac(float v) const { IVStyle s(*this); s.widgetFrac = v; return s; }
  IVStyle WithAngle(float v) const { IVStyle s(*this); s.angle = v; return s; }
  IVStyle WithColor(EVColor c, const IColor& color) const { IVStyle s(*this); s.colorSpec.SetColor(c, color); return s; }
  IVStyle WithColors(const IVColorSpec& spec) const { IVStyle s(*this); s.colorSpec = spec; return s; }
  IVStyle WithLabelText(const IText& t) const { IVStyle s(*this); s.labelText = t; return s; }
  IVStyle WithValueText(const IText& t) const { IVStyle s(*this); s.valueText = t; return s; }
};

inline const IVStyle DEFAULT_STYLE{};

enum class EVShape { Rectangle, Ellipse, Triangle, EndsRounded, AllRounded };

// ---------------------------------------------------------------------------------------------
// Blend and pattern. Only the weight is used: a null blend draws at full weight.
enum class EBlend { Default };

struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  constexpr IBlend(EBlend method = EBlend::Default, float weight = 1.f) : mMethod(method), mWeight(weight) {}
};

// A null blend means full weight, and a weight outside 0..1 is clamped: 1.4 gives 1 and -0.2 gives
// 0. The method is never read.
inline float BlendWeight(const IBlend* blend) { return blend ? std::clamp(blend->mWeight, 0.f, 1.f) : 1.f; }

// A solid fill. The Parts only ever fill with one colour.
struct IPattern
{
  IColor mColor;

  // The default pattern is opaque black.
  IPattern(const IColor& color = COLOR_BLACK) : mColor(color) {}
  const IColor& GetColor() const { return mColor; }
};

// ---------------------------------------------------------------------------------------------
// Bitmap: a handle to an image owned by the drawing back end. An empty bitmap draws nothing.
class IBitmap
{
public:
  IBitmap() = default;
  // A frame count below 1 is stored as 1, so FW and FH never divide by zero. No image is created
  // or owned here; the id refers to one made by the back end.
  IBitmap(int imageId, int width, int height, int nFrames = 1, bool framesAreHorizontal = false)
    : mImageId(imageId), mW(width), mH(height), mN(nFrames < 1 ? 1 : nFrames), mFramesAreHorizontal(framesAreHorizontal)
  {
  }

  int GetImageId() const { return mImageId; }
  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  // A default bitmap and a failed load (id 0, which CreateImage returns on failure) are both
  // invalid and draw nothing.
  bool IsValid() const { return mImageId > 0 && mW > 0 && mH > 0; }

  // Size of one frame.
  int FW() const { return mFramesAreHorizontal ? mW / mN : mW; }
  int FH() const { return mFramesAreHorizontal ? mH : mH / mN; }

private:
  int mImageId = 0;
  int mW = 0;
  int mH = 0;
  int mN = 1;
  bool mFramesAreHorizontal = false;
};

// ---------------------------------------------------------------------------------------------
// Input
struct IMouseMod
{
  bool L = false; // left button
  bool R = false; // right button
  bool S = false; // Shift
  bool C = false; // Ctrl
  bool A = false; // Alt

  // Arguments come in field order: left, right, Shift, Ctrl, Alt.
  constexpr IMouseMod(bool l = false, bool r = false, bool s = false, bool c = false, bool a = false)
    : L(l), R(r), S(s), C(c), A(a)
  {
  }
};

// Keys the text editor and the message box understand. Printable input arrives as UTF-8 text.
enum class EKey
{
  None,
  Backspace,
  Delete,
  Return,
  Escape,
  Tab,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  SelectAll // Ctrl+A
};

struct IKeyPress
{
  // A press made with Text keeps key None; only its utf8 is set.
  EKey key = EKey::None;
  char utf8[8] = {};  // text produced by the key, empty for control keys
  bool S = false;
  bool C = false;
  bool A = false;

  IKeyPress() = default;
  // Control keys carry no text, so utf8 stays empty.
  IKeyPress(EKey k, bool shift = false, bool ctrl = false, bool alt = false) : key(k), S(shift), C(ctrl), A(alt) {}

  static IKeyPress Text(const char* text)
  {
    // A null text gives a key press with key None and empty utf8.
    IKeyPress k;
    if (text)
    {
      // At most sizeof(utf8) - 1 bytes; the rest stays zero, so the text is always terminated.
      std::size_t length = 0;
      while (length < sizeof(k.utf8) - 1 && text[length] != '\0')
        ++length;
      // Example: "abcdefghij" stops at 7 bytes and stores "abcdefg" followed by the zero byte
      // already in place.
      std::memcpy(k.utf8, text, length);
    }
    return k;
  }
};

// ---------------------------------------------------------------------------------------------
// Other enumerations
enum class EDirection { Vertical = 0, Horizontal = 1 };

// IGraphics::AttachCornerResizer uses Size by default.
enum class EUIResizerMode { Scale = 0, Size = 1 };

enum class EFileAction { Open, Save };

enum EMsgBoxType { kMB_OK = 0, kMB_OKCANCEL = 1, kMB_YESNOCANCEL = 3, kMB_YESNO = 4, kMB_RETRYCANCEL = 5 };

// kNoResult is what ShowMessageBox returns at once; the real button reaches the completion later.
enum EMsgBoxResult { kNoResult = 0, kOK = 1, kCANCEL = 2, kABORT = 3, kRETRY = 4, kIGNORE = 5, kYES = 6, kNO = 7 };

enum class ECursor
{
  // The cursor SetMouseCursor uses when called without an argument, and the starting value of
  // IGraphics's cursor.
  ARROW = 0,
  IBEAM,
  WAIT,
  CROSS,
  UPARROW,
  SIZENWSE,
  SIZENESW,
  SIZEWE,
  SIZENS,
  SIZEALL,
  INO,
  HAND,
  APPSTARTING,
  HELP
};

// ---------------------------------------------------------------------------------------------
// Function types
using IActionFunction = std::function<void(IControl*)>;
using IAnimationFunction = std::function<void(IControl*)>;
using ILambdaDrawFunction = std::function<void(ILambdaControl*, IGraphics&, IRECT&)>;
using IFileDialogCompletionHandlerFunc = std::function<void(const WDL_String& fileName, const WDL_String& path)>;
using IMsgBoxCompletionHandlerFunc = std::function<void(EMsgBoxResult result)>;

// The window size limits of the editor.
inline constexpr int kMinEditorWidth = 800;
inline constexpr int kMinEditorHeight = 620;
inline constexpr int kMaxEditorWidth = 8192;
inline constexpr int kMaxEditorHeight = 8192;

} // namespace iplug::igraphics
