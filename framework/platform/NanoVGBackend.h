#pragma once
// The graphics layer's drawing back end on NanoVG with its OpenGL 2 renderer. It draws for
// whatever GL context the owner makes current (makeCurrent is called before every GL call that
// can come outside a frame: image creation and deletion, and destruction).
//
// Where the GL offers frame buffer objects, each frame is drawn into an off-screen frame buffer
// that keeps it, and then copied to the window: the next frame may then draw only the parts that
// changed (KeepsFrame, BeginFrameAreas). Without them frames are drawn straight into the window.
// Either way the frame's top-left corner is the window's top-left corner, also when the window is
// smaller or larger than the frame.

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
  // windowSize gives the size in device pixels of the window that frames are shown in; without
  // it the window is taken to be the frame's size.
  explicit NanoVGBackend(std::function<bool()> makeCurrent,
                         std::function<void(int& width, int& height)> windowSize = nullptr);
  ~NanoVGBackend() override;
  NanoVGBackend(const NanoVGBackend&) = delete;
  NanoVGBackend& operator=(const NanoVGBackend&) = delete;

  bool IsValid() const { return mVG != nullptr; }
  NVGcontext* GetContext() const { return mVG; }

  // Gathering of lines (see below), on by default; off draws one stroke per
  // line, for comparing pictures and speed.
  void SetLineGathering(bool on) { mGatherLines = on; }

  // Colour the frame buffer is cleared to at the start of every frame.
  void SetClearColor(const IColor& color) { mClearColor = color; }

  // Reads back a rectangle of the window as the frame just drawn left it (before it is
  // presented), in device pixels from the window's top-left corner, rows from the top, 4 bytes
  // R, G, B, A per pixel.
  std::vector<std::uint8_t> ReadPixels(int x, int y, int width, int height) const;

  // Drawing off-screen, on by default where the GL allows it; off draws every frame whole and
  // straight into the window, for comparing pictures and speed.
  void SetOffscreen(bool on) { mOffscreenWanted = on; }
  // Whether the last frame was drawn off-screen (and is kept).
  bool DrawsOffscreen() const { return mOffscreen; }

  void BeginFrame(int width, int height, float pixelRatio) override;
  void EndFrame() override;
  bool KeepsFrame(int width, int height, float pixelRatio) const override;
  void BeginFrameAreas(int width, int height, float pixelRatio, const std::vector<IRECT>& areas) override;
  void BeginArea(const IRECT& area) override;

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
  void StartFrame(int width, int height, float pixelRatio, const std::vector<IRECT>* areas);
  // Starts NanoVG's frame over the device pixels (left, top, right, bottom) of the frame.
  void StartNanoVGFrame(int left, int top, int right, int bottom);
  void WindowSize(int& width, int& height) const;
  // The off-screen frame buffer of deviceWidth x deviceHeight, made (or remade) when needed and
  // bound; false when the GL cannot make one.
  bool BindOffscreenFrame(int deviceWidth, int deviceHeight);
  void DeleteOffscreenFrame();
  // Copies the off-screen frame into the window's frame buffer.
  void ShowOffscreenFrame();

  // Sets face, size and alignment for the text; false when no face is loaded at all.
  bool SetTextStyle(const IText& text);

  // Straight lines stroked one after another with the same colour, width and
  // cap (a waveform's columns) are gathered into one path of separate
  // sub-paths, so nothing joins them, and stroked once: one stroke per line
  // costs NanoVG a call with its own state and stencil passes, which a
  // software GL cannot afford a thousand times a frame. The picture stays the
  // same: a line joins only when it touches no pixel that the gathered lines
  // touch (one stroke draws overlapping parts once, separate strokes blend
  // them twice), and the lines are stroked in the state they were drawn in:
  // anything else (another kind of path, a fill, text, an image, a clip, an
  // alpha or a save) strokes them first.
  enum class EPathShape { Empty, MoveTo, Line, Other }; // what the current path holds
  struct GatheredLine
  {
    float x1, y1, x2, y2;
  };
  // Device pixels, inclusive, whose centres a stroke may cover.
  struct PixelBox
  {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left || bottom < top; }
    bool Meets(const PixelBox& o) const
    {
      return !Empty() && !o.Empty() && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    void Add(const PixelBox& o);
  };
  PixelBox TouchedPixels(const GatheredLine& line, float thickness, ELineCap cap) const;
  // Strokes the gathered lines; a path held back after them becomes NanoVG's
  // current path.
  void FlushLines();

  std::function<bool()> mMakeCurrent;
  std::function<void(int&, int&)> mWindowSize;
  NVGcontext* mVG = nullptr;
  int mFallbackFont = -1; // the first face loaded; draws text whose face is unknown
  IColor mClearColor = COLOR_BLACK;
  int mFrameWidth = 0;    // device pixels of the frame being drawn (or last drawn)
  int mFrameHeight = 0;
  int mFrameBottomRow = 0; // the GL row of the frame's bottom edge in the frame buffer drawn into
  float mPixelRatio = 1.f;

  // The off-screen frame: a colour and a depth-and-stencil render buffer (NanoVG fills paths
  // through the stencil).
  bool mOffscreenChecked = false;   // whether the GL can make one has been asked
  bool mOffscreenPossible = false;
  bool mOffscreenWanted = true;
  bool mOffscreen = false;          // the frame being drawn (or last drawn) is off-screen
  unsigned int mFrameBuffer = 0;
  unsigned int mColourBuffer = 0;
  unsigned int mStencilBuffer = 0;
  int mOffscreenWidth = 0;
  int mOffscreenHeight = 0;
  bool mFrameKept = false;          // the off-screen frame holds the last whole frame drawn

  EPathShape mPathShape = EPathShape::Empty;
  float mPathPoints[4] = {};          // the current path's move-to and line-to points
  bool mGatherLines = true;
  bool mLinesPending = false;         // gathered lines wait for their stroke
  std::vector<GatheredLine> mLines;   // keeps its capacity from frame to frame
  PixelBox mLinesPixels;              // the pixels the gathered lines touch
  IColor mLinesColor;
  float mLinesThickness = 0.f;
  ELineCap mLinesCap = ELineCap::Butt;
  bool mPathHeld = false;             // the current path is held here, not yet given to NanoVG
  bool mHeldLineGathered = false;     // the held path is the last gathered line
  float mGlobalAlpha = 1.f;
};

} // namespace iplug::igraphics
