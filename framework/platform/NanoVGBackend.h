#pragma once
// The graphics layer's drawing back end on NanoVG with its OpenGL 2 renderer. It draws into the
// frame buffer of whatever GL context the owner makes current (makeCurrent is called before every
// GL call that can come outside a frame: image creation and deletion, and destruction).

#include "framework/graphics/IGraphicsBackend.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct NVGcontext;

namespace iplug::igraphics {

class NanoVGBackend : public IGraphicsBackend
{
public:
  // Creates the NanoVG context; the GL context must be current (makeCurrent is called first).
  // Check IsValid afterwards: shader compilation can fail on a broken GL driver.
  explicit NanoVGBackend(std::function<bool()> makeCurrent);
  ~NanoVGBackend() override;
  NanoVGBackend(const NanoVGBackend&) = delete;
  NanoVGBackend& operator=(const NanoVGBackend&) = delete;

  bool IsValid() const { return mVG != nullptr; }
  NVGcontext* GetContext() const { return mVG; }

  // Colour the frame buffer is cleared to at the start of every frame.
  void SetClearColor(const IColor& color) { mClearColor = color; }

  // Reads back a rectangle of the frame just drawn (before it is presented), in device pixels,
  // rows from the top, 4 bytes R, G, B, A per pixel.
  std::vector<std::uint8_t> ReadPixels(int x, int y, int width, int height) const;

  void BeginFrame(int width, int height, float pixelRatio) override;
  void EndFrame() override;

  void Save() override;
  void Restore() override;
  void SetClipRect(const IRECT& r) override;
  void ResetClip() override;
  void SetGlobalAlpha(float alpha) override;

  void PathClear() override;
  void PathMoveTo(float x, float y) override;
  void PathLineTo(float x, float y) override;
  void PathClose() override;
  void PathRect(const IRECT& r) override;
  void PathRoundRect(const IRECT& r, float cornerRadius) override;
  void PathCircle(float cx, float cy, float r) override;
  void PathEllipse(float cx, float cy, float rx, float ry) override;
  void PathArc(float cx, float cy, float r, float a1Deg, float a2Deg) override;
  void PathFill(const IColor& color) override;
  void PathStroke(const IColor& color, float thickness, ELineCap cap) override;

  bool LoadFont(const char* fontID, const void* data, int size) override;
  bool HasFont(const char* fontID) const override;
  void DrawText(const IText& text, float x, float y, const char* utf8) override;
  IRECT MeasureText(const IText& text, float x, float y, const char* utf8) override;

  int CreateImage(const void* encoded, int size, int& width, int& height) override;
  void DeleteImage(int imageId) override;
  void DrawImage(int imageId, float x, float y, float imageW, float imageH, const IRECT& dest, float alpha) override;

private:
  // Sets face, size and alignment for the text; false when no face is loaded at all.
  bool SetTextStyle(const IText& text);

  std::function<bool()> mMakeCurrent;
  NVGcontext* mVG = nullptr;
  int mFallbackFont = -1; // the first face loaded; draws text whose face is unknown
  IColor mClearColor = COLOR_BLACK;
  int mFrameHeight = 0;   // device pixels, for reading rows from the top
};

} // namespace iplug::igraphics
