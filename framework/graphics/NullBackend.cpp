/*
 * Provides drawing backends that put nothing on screen. NullBackend keeps font and image IDs and
 * sizes text by a fixed rule. RecordingBackend records each fill, stroke, text and image call with
 * the clip and alpha in force at that moment. BeginFrame wipes the previous record, path calls
 * collect elements that each fill or stroke copies, and Texts, FindText and CountCalls then query
 * what was drawn.
 */
#include "framework/graphics/NullBackend.h"

#include <algorithm>
#include <cstring>

namespace iplug::igraphics {

// --- NullBackend -----------------------------------------------------------------------------

bool NullBackend::LoadFont(const char* fontID, const void* data, int size)
{
  // Only the ID is kept; the font data is checked for presence but never read.
  if (!fontID || !*fontID || !data || size <= 0) return false;
  mFonts.insert(fontID);
  return true;
}

bool NullBackend::HasFont(const char* fontID) const { return fontID && mFonts.count(fontID) > 0; }

int NullBackend::CountCharacters(const char* utf8)
{
  int n = 0;
  for (const char* p = utf8; p && *p; ++p)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
  return n;
}

IRECT NullBackend::MeasureText(const IText& text, float x, float y, const char* utf8)
{
  // Each character is taken as half the size wide and the line as one size high. Size 12 with
  // "abc" gives 18 by 12, and centred at x 100 the box starts at 91.
  const float w = 0.5f * text.mSize * CountCharacters(utf8);
  const float h = text.mSize;
  float left = x;
  float top = y;
  switch (text.mAlign)
  {
    case EAlign::Near: break;
    case EAlign::Center: left = x - 0.5f * w; break;
    case EAlign::Far: left = x - w; break;
  }
  switch (text.mVAlign)
  {
    case EVAlign::Top: break;
    case EVAlign::Middle: top = y - 0.5f * h; break;
    case EVAlign::Bottom: top = y - h; break;
  }
  return IRECT(left, top, left + w, top + h);
}

bool NullBackend::ReadPngSize(const void* data, int size, int& width, int& height)
{
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!data || size < 24) return false;
  const auto* b = static_cast<const unsigned char*>(data);
  // The data must start with the PNG signature and have the IHDR chunk type at byte 12. Width and
  // height follow as big-endian 32-bit values at bytes 16 and 20, which is why at least 24 bytes
  // are needed.
  if (std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  auto be32 = [](const unsigned char* p) {
    return static_cast<int>((static_cast<unsigned>(p[0]) << 24) | (static_cast<unsigned>(p[1]) << 16) |
                            (static_cast<unsigned>(p[2]) << 8) | static_cast<unsigned>(p[3]));
  };
  width = be32(b + 16);
  height = be32(b + 20);
  return width > 0 && height > 0;
}

int NullBackend::CreateImage(const void* encoded, int size, int& width, int& height)
{
  // Only the header is read, so no pixels are decoded. A return of 0 means failure, and a failed
  // call uses up no ID.
  if (!ReadPngSize(encoded, size, width, height)) return 0;
  const int id = mNextImageId++;
  mImages.insert(id);
  return id;
}

void NullBackend::DeleteImage(int imageId) { mImages.erase(imageId); }

// --- RecordedCall ----------------------------------------------------------------------------

IRECT RecordedCall::Bounds() const
{
  // Image calls use their destination, and other calls take the union of their path elements'
  // boxes. A path with no elements gives a default IRECT.
  if (kind == EKind::Image) return dest;
  IRECT r;
  bool first = true;
  auto add = [&](const IRECT& b) {
    if (first)
    {
      r = b;
      first = false;
    }
    else
      r = IRECT(std::min(r.L, b.L), std::min(r.T, b.T), std::max(r.R, b.R), std::max(r.B, b.B));
  };
  using K = RecordedPathElement::EKind;
  for (const RecordedPathElement& e : path)
  {
    switch (e.kind)
    {
      case K::MoveTo:
      case K::LineTo: add(IRECT(e.v[0], e.v[1], e.v[0], e.v[1])); break;
      case K::Rect:
      case K::RoundRect: add(e.rect); break;
      case K::Circle:
      // An arc is bounded by its full circle, whatever its angles, and stroke thickness is not
      // added. Example: centre (10, 20) and radius 5 give 5, 15, 15, 25.
      case K::Arc: add(IRECT(e.v[0] - e.v[2], e.v[1] - e.v[2], e.v[0] + e.v[2], e.v[1] + e.v[2])); break;
      case K::Ellipse: add(IRECT(e.v[0] - e.v[2], e.v[1] - e.v[3], e.v[0] + e.v[2], e.v[1] + e.v[3])); break;
      case K::Close: break;
    }
  }
  return r;
}

// --- RecordingBackend ------------------------------------------------------------------------

bool RecordingBackend::KeepsFrame(int width, int height, float) const
{
  // A frame can be kept only when keeping is switched on, at least one frame has ended and the
  // size is unchanged. The pixel ratio is ignored.
  return mKeepsFrames && mFramesEnded > 0 && width == mFrameWidth && height == mFrameHeight;
}

void RecordingBackend::BeginFrameAreas(int width, int height, float pixelRatio, const std::vector<IRECT>& areas)
{
  BeginFrame(width, height, pixelRatio);
  // The areas are set after BeginFrame, because BeginFrame clears the area list.
  mFrameAreas = areas;
}

void RecordingBackend::BeginFrame(int width, int height, float)
{
  mFrameAreas.clear();
  ++mFramesBegun;
  mFrameWidth = width;
  mFrameHeight = height;
  // Each frame starts with an empty record, path, save stack and state, so the queries only see
  // the latest frame.
  mCalls.clear();
  mPath.clear();
  mStack.clear();
  mState = State();
}

void RecordingBackend::Save() { mStack.push_back(mState); }

void RecordingBackend::Restore()
{
  // A Restore without a matching Save is ignored.
  if (mStack.empty()) return;
  mState = mStack.back();
  mStack.pop_back();
}

void RecordingBackend::SetClipRect(const IRECT& r)
{
  // A new clip replaces the previous one rather than intersecting with it.
  mState.clipped = true;
  mState.clip = r;
}

void RecordingBackend::ResetClip()
{
  mState.clipped = false;
  mState.clip = IRECT();
}

void RecordingBackend::PathMoveTo(float x, float y)
{
  RecordedPathElement e{RecordedPathElement::EKind::MoveTo};
  e.v[0] = x;
  e.v[1] = y;
  mPath.push_back(e);
}

void RecordingBackend::PathLineTo(float x, float y)
{
  RecordedPathElement e{RecordedPathElement::EKind::LineTo};
  e.v[0] = x;
  e.v[1] = y;
  mPath.push_back(e);
}

void RecordingBackend::PathClose() { mPath.push_back(RecordedPathElement{RecordedPathElement::EKind::Close}); }

void RecordingBackend::PathRect(const IRECT& r)
{
  RecordedPathElement e{RecordedPathElement::EKind::Rect};
  e.rect = r;
  mPath.push_back(e);
}

void RecordingBackend::PathRoundRect(const IRECT& r, float cornerRadius)
{
  RecordedPathElement e{RecordedPathElement::EKind::RoundRect};
  e.rect = r;
  e.v[0] = cornerRadius;
  mPath.push_back(e);
}

void RecordingBackend::PathCircle(float cx, float cy, float r)
{
  RecordedPathElement e{RecordedPathElement::EKind::Circle};
  e.v[0] = cx;
  e.v[1] = cy;
  e.v[2] = r;
  mPath.push_back(e);
}

void RecordingBackend::PathEllipse(float cx, float cy, float rx, float ry)
{
  RecordedPathElement e{RecordedPathElement::EKind::Ellipse};
  e.v[0] = cx;
  e.v[1] = cy;
  e.v[2] = rx;
  e.v[3] = ry;
  mPath.push_back(e);
}

void RecordingBackend::PathArc(float cx, float cy, float r, float a1Deg, float a2Deg)
{
  RecordedPathElement e{RecordedPathElement::EKind::Arc};
  e.v[0] = cx;
  e.v[1] = cy;
  e.v[2] = r;
  // The angles are stored in degrees in v[3] and v[4], after the centre and radius.
  e.v[3] = a1Deg;
  e.v[4] = a2Deg;
  mPath.push_back(e);
}

void RecordingBackend::Record(RecordedCall call)
{
  // Each call takes a snapshot of the clip, and its alpha is multiplied by the state's alpha, so
  // 0.5 drawn under 0.8 is recorded as 0.4.
  call.clipped = mState.clipped;
  call.clip = mState.clip;
  call.alpha *= mState.alpha;
  mCalls.push_back(std::move(call));
}

void RecordingBackend::PathFill(const IColor& color)
{
  RecordedCall c{RecordedCall::EKind::Fill};
  c.color = color;
  // The path is copied into the call, and the current path is left unchanged.
  c.path = mPath;
  Record(std::move(c));
}

void RecordingBackend::PathStroke(const IColor& color, float thickness, ELineCap cap)
{
  RecordedCall c{RecordedCall::EKind::Stroke};
  c.color = color;
  c.thickness = thickness;
  c.cap = cap;
  c.path = mPath;
  Record(std::move(c));
}

void RecordingBackend::DrawText(const IText& text, float x, float y, const char* utf8)
{
  RecordedCall c{RecordedCall::EKind::Text};
  c.color = text.mFGColor;
  c.text = utf8 ? utf8 : "";
  c.textStyle = text;
  c.x = x;
  c.y = y;
  // A single Rect element holding the measured extent lets Bounds cover text like any other shape.
  c.path.push_back(RecordedPathElement{RecordedPathElement::EKind::Rect});
  c.path.back().rect = MeasureText(text, x, y, utf8);
  Record(std::move(c));
}

void RecordingBackend::DrawImage(int imageId, float x, float y, float, float, const IRECT& dest, float alpha)
{
  RecordedCall c{RecordedCall::EKind::Image};
  c.imageId = imageId;
  c.x = x;
  c.y = y;
  c.dest = dest;
  c.alpha = alpha;
  Record(std::move(c));
}

std::vector<std::string> RecordingBackend::Texts() const
{
  std::vector<std::string> texts;
  for (const RecordedCall& c : mCalls)
    if (c.kind == RecordedCall::EKind::Text) texts.push_back(c.text);
  return texts;
}

const RecordedCall* RecordingBackend::FindText(const char* str) const
{
  // Returns the first matching text call. The pointer refers into the record, which the next
  // BeginFrame clears.
  for (const RecordedCall& c : mCalls)
    if (c.kind == RecordedCall::EKind::Text && c.text == str) return &c;
  return nullptr;
}

int RecordingBackend::CountCalls(RecordedCall::EKind kind) const
{
  return static_cast<int>(std::count_if(mCalls.begin(), mCalls.end(), [kind](const RecordedCall& c) { return c.kind == kind; }));
}

} // namespace iplug::igraphics
