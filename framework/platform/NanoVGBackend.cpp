#include "framework/platform/NanoVGBackend.h"

#include <GL/gl.h>
#include <nanovg.h>
#include <nanovg_gl.h>
#include <stb/stb_image.h>

#include <cmath>

namespace iplug::igraphics {
namespace {

NVGcolor ToNVG(const IColor& c) { return nvgRGBA(static_cast<unsigned char>(c.R), static_cast<unsigned char>(c.G),
                                                 static_cast<unsigned char>(c.B), static_cast<unsigned char>(c.A)); }

float Radians(float degrees) { return degrees * static_cast<float>(M_PI) / 180.f; }

int HorizontalAlign(EAlign align)
{
  switch (align)
  {
    case EAlign::Near: return NVG_ALIGN_LEFT;
    case EAlign::Center: return NVG_ALIGN_CENTER;
    case EAlign::Far: return NVG_ALIGN_RIGHT;
  }
  return NVG_ALIGN_CENTER;
}

int VerticalAlign(EVAlign align)
{
  switch (align)
  {
    case EVAlign::Top: return NVG_ALIGN_TOP;
    case EVAlign::Middle: return NVG_ALIGN_MIDDLE;
    case EVAlign::Bottom: return NVG_ALIGN_BOTTOM;
  }
  return NVG_ALIGN_MIDDLE;
}

int LineCap(ELineCap cap)
{
  switch (cap)
  {
    case ELineCap::Butt: return NVG_BUTT;
    case ELineCap::Round: return NVG_ROUND;
    case ELineCap::Square: return NVG_SQUARE;
  }
  return NVG_BUTT;
}

} // namespace

NanoVGBackend::NanoVGBackend(std::function<bool()> makeCurrent) : mMakeCurrent(std::move(makeCurrent))
{
  if (mMakeCurrent && !mMakeCurrent())
    return;
  // Anti-aliased edges; strokes through the stencil buffer so that overlapping parts of one
  // translucent stroke are not drawn twice.
  mVG = nvgCreateGL2(NVG_ANTIALIAS | NVG_STENCIL_STROKES);
}

NanoVGBackend::~NanoVGBackend()
{
  if (mVG == nullptr)
    return;
  if (mMakeCurrent)
    mMakeCurrent();
  nvgDeleteGL2(mVG);
}

void NanoVGBackend::BeginFrame(int width, int height, float pixelRatio)
{
  if (mMakeCurrent)
    mMakeCurrent();
  const int deviceWidth = static_cast<int>(std::lround(static_cast<float>(width) * pixelRatio));
  const int deviceHeight = static_cast<int>(std::lround(static_cast<float>(height) * pixelRatio));
  mFrameHeight = deviceHeight;
  glViewport(0, 0, deviceWidth, deviceHeight);
  glClearColor(static_cast<float>(mClearColor.R) / 255.f, static_cast<float>(mClearColor.G) / 255.f,
               static_cast<float>(mClearColor.B) / 255.f, static_cast<float>(mClearColor.A) / 255.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  nvgBeginFrame(mVG, static_cast<float>(width), static_cast<float>(height), pixelRatio);
}

void NanoVGBackend::EndFrame() { nvgEndFrame(mVG); }

std::vector<std::uint8_t> NanoVGBackend::ReadPixels(int x, int y, int width, int height) const
{
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (width <= 0 || height <= 0)
    return pixels;
  if (mMakeCurrent)
    mMakeCurrent();
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom; read them bottom-up and flip.
  std::vector<std::uint8_t> bottomUp(pixels.size());
  glReadPixels(x, mFrameHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  for (int row = 0; row < height; ++row)
    std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes, rowBytes,
                pixels.data() + static_cast<std::size_t>(row) * rowBytes);
  return pixels;
}

void NanoVGBackend::Save() { nvgSave(mVG); }
void NanoVGBackend::Restore() { nvgRestore(mVG); }
void NanoVGBackend::SetClipRect(const IRECT& r) { nvgScissor(mVG, r.L, r.T, r.W(), r.H()); }
void NanoVGBackend::ResetClip() { nvgResetScissor(mVG); }
void NanoVGBackend::SetGlobalAlpha(float alpha) { nvgGlobalAlpha(mVG, alpha); }

void NanoVGBackend::PathClear() { nvgBeginPath(mVG); }
void NanoVGBackend::PathMoveTo(float x, float y) { nvgMoveTo(mVG, x, y); }
void NanoVGBackend::PathLineTo(float x, float y) { nvgLineTo(mVG, x, y); }
void NanoVGBackend::PathClose() { nvgClosePath(mVG); }
void NanoVGBackend::PathRect(const IRECT& r) { nvgRect(mVG, r.L, r.T, r.W(), r.H()); }
void NanoVGBackend::PathRoundRect(const IRECT& r, float cornerRadius)
{
  nvgRoundedRect(mVG, r.L, r.T, r.W(), r.H(), cornerRadius);
}
void NanoVGBackend::PathCircle(float cx, float cy, float r) { nvgCircle(mVG, cx, cy, r); }
void NanoVGBackend::PathEllipse(float cx, float cy, float rx, float ry) { nvgEllipse(mVG, cx, cy, rx, ry); }

void NanoVGBackend::PathArc(float cx, float cy, float r, float a1Deg, float a2Deg)
{
  // NanoVG measures angles from 3 o'clock; the graphics layer from 12 o'clock, both clockwise
  // with y down. Like nvgArc, the arc joins a path that already has points with a straight line.
  nvgArc(mVG, cx, cy, r, Radians(a1Deg - 90.f), Radians(a2Deg - 90.f), NVG_CW);
}

void NanoVGBackend::PathFill(const IColor& color)
{
  nvgFillColor(mVG, ToNVG(color));
  nvgFill(mVG);
}

void NanoVGBackend::PathStroke(const IColor& color, float thickness, ELineCap cap)
{
  nvgStrokeColor(mVG, ToNVG(color));
  nvgStrokeWidth(mVG, thickness);
  nvgLineCap(mVG, LineCap(cap));
  nvgStroke(mVG);
}

bool NanoVGBackend::LoadFont(const char* fontID, const void* data, int size)
{
  if (mVG == nullptr || fontID == nullptr || data == nullptr || size <= 0)
    return false;
  if (nvgFindFont(mVG, fontID) >= 0)
    return true;
  // The bytes are embedded in the binary and outlive the context: NanoVG reads but never frees them.
  auto* bytes = const_cast<unsigned char*>(static_cast<const unsigned char*>(data));
  const int font = nvgCreateFontMem(mVG, fontID, bytes, size, 0);
  if (font < 0)
    return false;
  if (mFallbackFont < 0)
    mFallbackFont = font;
  return true;
}

bool NanoVGBackend::HasFont(const char* fontID) const
{
  return mVG != nullptr && fontID != nullptr && nvgFindFont(mVG, fontID) >= 0;
}

bool NanoVGBackend::SetTextStyle(const IText& text)
{
  const int font = nvgFindFont(mVG, text.mFont);
  if (font >= 0)
    nvgFontFaceId(mVG, font);
  else if (mFallbackFont >= 0)
    nvgFontFaceId(mVG, mFallbackFont);
  else
    return false;
  nvgFontSize(mVG, text.mSize);
  nvgTextAlign(mVG, HorizontalAlign(text.mAlign) | VerticalAlign(text.mVAlign));
  return true;
}

void NanoVGBackend::DrawText(const IText& text, float x, float y, const char* utf8)
{
  if (utf8 == nullptr || utf8[0] == '\0' || !SetTextStyle(text))
    return;
  nvgFillColor(mVG, ToNVG(text.mFGColor));
  nvgText(mVG, x, y, utf8, nullptr);
}

IRECT NanoVGBackend::MeasureText(const IText& text, float x, float y, const char* utf8)
{
  if (mVG == nullptr || utf8 == nullptr || utf8[0] == '\0')
    return IRECT(x, y, x, y);
  nvgSave(mVG);
  IRECT result(x, y, x, y);
  if (SetTextStyle(text))
  {
    float bounds[4] = {};
    nvgTextBounds(mVG, x, y, utf8, nullptr, bounds);
    result = IRECT(bounds[0], bounds[1], bounds[2], bounds[3]);
  }
  nvgRestore(mVG);
  return result;
}

int NanoVGBackend::CreateImage(const void* encoded, int size, int& width, int& height)
{
  width = height = 0;
  if (mVG == nullptr || encoded == nullptr || size <= 0)
    return 0;
  int w = 0, h = 0, channels = 0;
  unsigned char* rgba =
      stbi_load_from_memory(static_cast<const stbi_uc*>(encoded), size, &w, &h, &channels, STBI_rgb_alpha);
  if (rgba == nullptr)
    return 0;
  if (mMakeCurrent)
    mMakeCurrent();
  // Straight (not premultiplied) alpha, as PNG stores it; the shader premultiplies.
  const int image = nvgCreateImageRGBA(mVG, w, h, 0, rgba);
  stbi_image_free(rgba);
  if (image <= 0)
    return 0;
  width = w;
  height = h;
  return image;
}

void NanoVGBackend::DeleteImage(int imageId)
{
  if (mVG == nullptr || imageId <= 0)
    return;
  if (mMakeCurrent)
    mMakeCurrent();
  nvgDeleteImage(mVG, imageId);
}

void NanoVGBackend::DrawImage(int imageId, float x, float y, float imageW, float imageH, const IRECT& dest, float alpha)
{
  if (imageId <= 0 || dest.Empty())
    return;
  const NVGpaint paint = nvgImagePattern(mVG, x, y, imageW, imageH, 0.f, imageId, alpha);
  nvgBeginPath(mVG);
  nvgRect(mVG, dest.L, dest.T, dest.W(), dest.H());
  nvgFillPaint(mVG, paint);
  nvgFill(mVG);
}

} // namespace iplug::igraphics
