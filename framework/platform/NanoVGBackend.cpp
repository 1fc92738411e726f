#include "framework/platform/NanoVGBackend.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <nanovg.h>
#include <nanovg_gl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// The device pixels an area of logical pixels covers, within a frame of width x height.
struct DevicePixels
{
  int left, top, right, bottom;
};

DevicePixels AreaPixels(const IRECT& area, float pixelRatio, int width, int height)
{
  DevicePixels p;
  p.left = std::clamp(static_cast<int>(std::floor(area.L * pixelRatio)), 0, width);
  p.top = std::clamp(static_cast<int>(std::floor(area.T * pixelRatio)), 0, height);
  p.right = std::clamp(static_cast<int>(std::ceil(area.R * pixelRatio)), p.left, width);
  p.bottom = std::clamp(static_cast<int>(std::ceil(area.B * pixelRatio)), p.top, height);
  return p;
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

NanoVGBackend::NanoVGBackend(std::function<bool()> makeCurrent, std::function<void(int&, int&)> windowSize)
  : mMakeCurrent(std::move(makeCurrent)), mWindowSize(std::move(windowSize))
{
  if (mMakeCurrent && !mMakeCurrent())
    return;
  // Anti-aliased edges. Strokes go straight to the frame buffer, not through the stencil
  // buffer: that would draw overlapping parts of one translucent stroke once instead of
  // twice, which nothing of the editor shows (its pictures come out the same to within one
  // level at one pixel), but it costs three passes per stroke, which makes a waveform frame
  // four times slower on a software GL.
  mVG = nvgCreateGL2(NVG_ANTIALIAS);
}

NanoVGBackend::~NanoVGBackend()
{
  if (mVG == nullptr)
    return;
  if (mMakeCurrent)
    mMakeCurrent();
  DeleteOffscreenFrame();
  nvgDeleteGL2(mVG);
}

void NanoVGBackend::WindowSize(int& width, int& height) const
{
  width = mFrameWidth;
  height = mFrameHeight;
  if (mWindowSize)
    mWindowSize(width, height);
}

bool NanoVGBackend::BindOffscreenFrame(int deviceWidth, int deviceHeight)
{
  if (!mOffscreenChecked)
  {
    // Frame buffer objects are core from OpenGL 3.0 and an extension before.
    mOffscreenChecked = true;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    mOffscreenPossible = (version != nullptr && std::atoi(version) >= 3) ||
                         (extensions != nullptr && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr);
  }
  if (!mOffscreenPossible || !mOffscreenWanted || deviceWidth <= 0 || deviceHeight <= 0)
    return false;
  if (mFrameBuffer != 0 && deviceWidth == mOffscreenWidth && deviceHeight == mOffscreenHeight)
  {
    glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer);
    return true;
  }

  DeleteOffscreenFrame();
  glGenFramebuffers(1, &mFrameBuffer);
  glGenRenderbuffers(1, &mColourBuffer);
  glGenRenderbuffers(1, &mStencilBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, mColourBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, deviceWidth, deviceHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, mStencilBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, deviceWidth, deviceHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColourBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mStencilBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mStencilBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
  {
    // Drawn straight into the window from now on.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DeleteOffscreenFrame();
    mOffscreenPossible = false;
    return false;
  }
  mOffscreenWidth = deviceWidth;
  mOffscreenHeight = deviceHeight;
  return true;
}

void NanoVGBackend::DeleteOffscreenFrame()
{
  if (mFrameBuffer != 0)
    glDeleteFramebuffers(1, &mFrameBuffer);
  if (mColourBuffer != 0)
    glDeleteRenderbuffers(1, &mColourBuffer);
  if (mStencilBuffer != 0)
    glDeleteRenderbuffers(1, &mStencilBuffer);
  mFrameBuffer = mColourBuffer = mStencilBuffer = 0;
  mOffscreenWidth = mOffscreenHeight = 0;
  mFrameKept = false;
}

void NanoVGBackend::BeginFrame(int width, int height, float pixelRatio)
{
  StartFrame(width, height, pixelRatio, nullptr);
}

void NanoVGBackend::BeginFrameAreas(int width, int height, float pixelRatio, const std::vector<IRECT>& areas)
{
  StartFrame(width, height, pixelRatio, &areas);
}

bool NanoVGBackend::KeepsFrame(int width, int height, float pixelRatio) const
{
  const int deviceWidth = static_cast<int>(std::lround(static_cast<float>(width) * pixelRatio));
  const int deviceHeight = static_cast<int>(std::lround(static_cast<float>(height) * pixelRatio));
  return mFrameKept && mOffscreenWanted && deviceWidth == mOffscreenWidth && deviceHeight == mOffscreenHeight;
}

void NanoVGBackend::StartFrame(int width, int height, float pixelRatio, const std::vector<IRECT>* areas)
{
  if (mMakeCurrent)
    mMakeCurrent();
  const int deviceWidth = static_cast<int>(std::lround(static_cast<float>(width) * pixelRatio));
  const int deviceHeight = static_cast<int>(std::lround(static_cast<float>(height) * pixelRatio));
  mFrameWidth = deviceWidth;
  mFrameHeight = deviceHeight;
  const bool partial = areas != nullptr && KeepsFrame(width, height, pixelRatio);
  mFrameKept = false; // until this frame is finished
  mOffscreen = BindOffscreenFrame(deviceWidth, deviceHeight);
  mFrameBottomRow = 0;
  if (!mOffscreen)
  {
    // GL counts window rows from the bottom: the frame's top goes to the window's top.
    int windowWidth = 0;
    int windowHeight = 0;
    WindowSize(windowWidth, windowHeight);
    mFrameBottomRow = windowHeight - deviceHeight;
  }
  glClearColor(static_cast<float>(mClearColor.R) / 255.f, static_cast<float>(mClearColor.G) / 255.f,
               static_cast<float>(mClearColor.B) / 255.f, static_cast<float>(mClearColor.A) / 255.f);
  if (partial)
  {
    // Only the areas start afresh; the rest of the kept frame stays.
    glEnable(GL_SCISSOR_TEST);
    for (const IRECT& area : *areas)
    {
      const DevicePixels p = AreaPixels(area, pixelRatio, deviceWidth, deviceHeight);
      glScissor(p.left, deviceHeight - p.bottom, p.right - p.left, p.bottom - p.top);
      glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  else
  {
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  mPixelRatio = pixelRatio;
  mLinesPending = false;
  mLines.clear();
  mLinesPixels = PixelBox();
  StartNanoVGFrame(0, 0, deviceWidth, deviceHeight);
}

void NanoVGBackend::StartNanoVGFrame(int left, int top, int right, int bottom)
{
  // The GL draws only inside the viewport: NanoVG's own clipping is done per pixel, after a shape
  // has been rasterised whole, which for the window's background alone costs a software GL a
  // full frame's work.
  glViewport(left, mFrameBottomRow + mFrameHeight - bottom, right - left, bottom - top);
  const float ratio = mPixelRatio;
  nvgBeginFrame(mVG, static_cast<float>(right - left) / ratio, static_cast<float>(bottom - top) / ratio, ratio);
  if (left != 0 || top != 0)
    nvgTranslate(mVG, -static_cast<float>(left) / ratio, -static_cast<float>(top) / ratio);
  mGlobalAlpha = 1.f;
  mPathShape = EPathShape::Empty;
  mPathHeld = false;
  mHeldLineGathered = false;
}

void NanoVGBackend::BeginArea(const IRECT& area)
{
  if (!mOffscreen)
    return;
  // What the previous area drew goes to the GL before the viewport changes.
  FlushLines();
  nvgEndFrame(mVG);
  const DevicePixels p = AreaPixels(area, mPixelRatio, mFrameWidth, mFrameHeight);
  StartNanoVGFrame(p.left, p.top, p.right, p.bottom);
}

void NanoVGBackend::EndFrame()
{
  FlushLines();
  nvgEndFrame(mVG);
  if (mOffscreen)
  {
    ShowOffscreenFrame();
    mFrameKept = true;
  }
}

void NanoVGBackend::ShowOffscreenFrame()
{
  int windowWidth = 0;
  int windowHeight = 0;
  WindowSize(windowWidth, windowHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mFrameBuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  if (windowWidth > mFrameWidth || windowHeight > mFrameHeight)
    glClear(GL_COLOR_BUFFER_BIT); // the part of the window the frame does not cover
  // GL counts rows from the bottom: the frame's top row goes to the window's top row.
  glBlitFramebuffer(0, 0, mFrameWidth, mFrameHeight, 0, windowHeight - mFrameHeight, mFrameWidth, windowHeight,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<std::uint8_t> NanoVGBackend::ReadPixels(int x, int y, int width, int height) const
{
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (width <= 0 || height <= 0)
    return pixels;
  if (mMakeCurrent)
    mMakeCurrent();
  glFinish();
  int windowWidth = 0;
  int windowHeight = 0;
  WindowSize(windowWidth, windowHeight);
  if (mOffscreenPossible)
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom; read them bottom-up and flip.
  std::vector<std::uint8_t> bottomUp(pixels.size());
  glReadPixels(x, windowHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  for (int row = 0; row < height; ++row)
    std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes, rowBytes,
                pixels.data() + static_cast<std::size_t>(row) * rowBytes);
  return pixels;
}

void NanoVGBackend::Save()
{
  FlushLines();
  nvgSave(mVG);
}

void NanoVGBackend::Restore()
{
  FlushLines();
  nvgRestore(mVG);
  mGlobalAlpha = -1.f; // whatever the restored state holds
}

void NanoVGBackend::SetClipRect(const IRECT& r)
{
  FlushLines();
  nvgScissor(mVG, r.L, r.T, r.W(), r.H());
}

void NanoVGBackend::ResetClip()
{
  FlushLines();
  nvgResetScissor(mVG);
}

void NanoVGBackend::SetGlobalAlpha(float alpha)
{
  if (alpha == mGlobalAlpha)
    return; // the graphics layer sets it before every shape; mostly to what it is
  FlushLines();
  nvgGlobalAlpha(mVG, alpha);
  mGlobalAlpha = alpha;
}

void NanoVGBackend::PixelBox::Add(const PixelBox& o)
{
  if (o.Empty())
    return;
  if (Empty())
  {
    *this = o;
    return;
  }
  left = std::min(left, o.left);
  top = std::min(top, o.top);
  right = std::max(right, o.right);
  bottom = std::max(bottom, o.bottom);
}

NanoVGBackend::PixelBox NanoVGBackend::TouchedPixels(const GatheredLine& line, float thickness, ELineCap cap) const
{
  // NanoVG strokes a line of width w (at least one device pixel) as a band
  // reaching w / 2 plus half a pixel of fading edge to either side; butt
  // ends fade over half a pixel past the end, other caps reach further.
  // A vertical or horizontal line reaches no further across; any other
  // direction is boxed generously in both.
  const float r = mPixelRatio;
  const float side = 0.5f * std::max(thickness * r, 1.f) + 0.5f;
  const float end = cap == ELineCap::Butt ? 0.5f : side;
  const bool vertical = line.x1 == line.x2;
  const bool horizontal = line.y1 == line.y2;
  const float reachX = vertical ? side : (horizontal ? end : side + end);
  const float reachY = horizontal ? side : (vertical ? end : side + end);
  const float left = std::min(line.x1, line.x2) * r - reachX;
  const float right = std::max(line.x1, line.x2) * r + reachX;
  const float top = std::min(line.y1, line.y2) * r - reachY;
  const float bottom = std::max(line.y1, line.y2) * r + reachY;
  // Pixel i has its centre at i + 0.5: those strictly inside the reach. A
  // centre on its border gets no colour from the stroke.
  PixelBox box;
  box.left = static_cast<int>(std::floor(left - 0.5f)) + 1;
  box.right = static_cast<int>(std::ceil(right - 0.5f)) - 1;
  box.top = static_cast<int>(std::floor(top - 0.5f)) + 1;
  box.bottom = static_cast<int>(std::ceil(bottom - 0.5f)) - 1;
  return box;
}

void NanoVGBackend::FlushLines()
{
  if (mLinesPending)
  {
    mLinesPending = false;
    nvgBeginPath(mVG);
    for (const GatheredLine& line : mLines)
    {
      nvgMoveTo(mVG, line.x1, line.y1);
      nvgLineTo(mVG, line.x2, line.y2);
    }
    mLines.clear();
    mLinesPixels = PixelBox();
    nvgStrokeColor(mVG, ToNVG(mLinesColor));
    nvgStrokeWidth(mVG, mLinesThickness);
    nvgLineCap(mVG, LineCap(mLinesCap));
    nvgStroke(mVG);
  }
  if (mPathHeld)
  {
    // The held path becomes NanoVG's current path, as if it had never been held.
    mPathHeld = false;
    mHeldLineGathered = false;
    nvgBeginPath(mVG);
    if (mPathShape == EPathShape::MoveTo || mPathShape == EPathShape::Line)
      nvgMoveTo(mVG, mPathPoints[0], mPathPoints[1]);
    if (mPathShape == EPathShape::Line)
      nvgLineTo(mVG, mPathPoints[2], mPathPoints[3]);
  }
}

void NanoVGBackend::PathClear()
{
  mPathShape = EPathShape::Empty;
  mHeldLineGathered = false;
  if (mLinesPending)
  {
    mPathHeld = true; // it may be the next line to gather
    return;
  }
  mPathHeld = false;
  nvgBeginPath(mVG);
}

void NanoVGBackend::PathMoveTo(float x, float y)
{
  const bool first = mPathShape == EPathShape::Empty;
  if (first)
  {
    mPathPoints[0] = x;
    mPathPoints[1] = y;
    if (mPathHeld)
    {
      mPathShape = EPathShape::MoveTo;
      return;
    }
  }
  FlushLines();
  nvgMoveTo(mVG, x, y);
  mPathShape = first ? EPathShape::MoveTo : EPathShape::Other;
}

void NanoVGBackend::PathLineTo(float x, float y)
{
  const bool line = mPathShape == EPathShape::MoveTo;
  if (line)
  {
    mPathPoints[2] = x;
    mPathPoints[3] = y;
    if (mPathHeld)
    {
      mPathShape = EPathShape::Line;
      return;
    }
  }
  FlushLines();
  nvgLineTo(mVG, x, y);
  mPathShape = line ? EPathShape::Line : EPathShape::Other;
}

void NanoVGBackend::PathClose()
{
  FlushLines();
  nvgClosePath(mVG);
  mPathShape = EPathShape::Other;
}

void NanoVGBackend::PathRect(const IRECT& r)
{
  FlushLines();
  nvgRect(mVG, r.L, r.T, r.W(), r.H());
  mPathShape = EPathShape::Other;
}

void NanoVGBackend::PathRoundRect(const IRECT& r, float cornerRadius)
{
  FlushLines();
  nvgRoundedRect(mVG, r.L, r.T, r.W(), r.H(), cornerRadius);
  mPathShape = EPathShape::Other;
}

void NanoVGBackend::PathCircle(float cx, float cy, float r)
{
  FlushLines();
  nvgCircle(mVG, cx, cy, r);
  mPathShape = EPathShape::Other;
}

void NanoVGBackend::PathEllipse(float cx, float cy, float rx, float ry)
{
  FlushLines();
  nvgEllipse(mVG, cx, cy, rx, ry);
  mPathShape = EPathShape::Other;
}

void NanoVGBackend::PathArc(float cx, float cy, float r, float a1Deg, float a2Deg)
{
  FlushLines();
  // NanoVG measures angles from 3 o'clock; the graphics layer from 12 o'clock, both clockwise
  // with y down. Like nvgArc, the arc joins a path that already has points with a straight line.
  nvgArc(mVG, cx, cy, r, Radians(a1Deg - 90.f), Radians(a2Deg - 90.f), NVG_CW);
  mPathShape = EPathShape::Other;
}

void NanoVGBackend::PathFill(const IColor& color)
{
  FlushLines();
  nvgFillColor(mVG, ToNVG(color));
  nvgFill(mVG);
}

void NanoVGBackend::PathStroke(const IColor& color, float thickness, ELineCap cap)
{
  const bool line = mPathShape == EPathShape::Line;
  const GatheredLine points{mPathPoints[0], mPathPoints[1], mPathPoints[2], mPathPoints[3]};
  const PixelBox touched = line ? TouchedPixels(points, thickness, cap) : PixelBox();
  if (line && mLinesPending && mPathHeld && !mHeldLineGathered && color == mLinesColor &&
      thickness == mLinesThickness && cap == mLinesCap && !touched.Meets(mLinesPixels))
  {
    mLines.push_back(points); // the next line of the gathering
    mLinesPixels.Add(touched);
    mHeldLineGathered = true;
    return;
  }
  FlushLines();
  if (line && mGatherLines)
  {
    // A first line: held back until something else than another such line comes.
    mLines.push_back(points);
    mLinesPixels = touched;
    mLinesPending = true;
    mLinesColor = color;
    mLinesThickness = thickness;
    mLinesCap = cap;
    mPathHeld = true;
    mHeldLineGathered = true;
    return;
  }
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
  if (utf8 == nullptr || utf8[0] == '\0')
    return;
  FlushLines();
  if (!SetTextStyle(text))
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
  FlushLines();
  const NVGpaint paint = nvgImagePattern(mVG, x, y, imageW, imageH, 0.f, imageId, alpha);
  nvgBeginPath(mVG);
  nvgRect(mVG, dest.L, dest.T, dest.W(), dest.H());
  nvgFillPaint(mVG, paint);
  nvgFill(mVG);
  mPathShape = EPathShape::Other; // the image's rectangle is NanoVG's current path now
}

} // namespace iplug::igraphics
