#pragma once

// The drawing back end that IGraphics draws through. It is shaped after a path-based vector
// renderer (NanoVG): a path is built, then filled or stroked; text is drawn at an anchor point
// with an alignment. Coordinates are logical pixels, float, origin top left, y down.
//
// IGraphics calls it only between BeginFrame and EndFrame, except for the resource calls
// (LoadFont, CreateImage, DeleteImage) and MeasureText, which may come at any time on the main
// thread while the back end exists.

#include "framework/graphics/IGraphicsStructs.h"

#include <vector>

namespace iplug::igraphics {

enum class ELineCap { Butt, Round, Square };

class IGraphicsBackend
{
public:
  virtual ~IGraphicsBackend() = default;

  // --- frame ---------------------------------------------------------------------------------
  // Starts a frame of width x height logical pixels; pixelRatio = device pixels per logical pixel.
  virtual void BeginFrame(int width, int height, float pixelRatio) = 0;
  virtual void EndFrame() = 0;
  // Whether the back end still holds the last frame it drew, at this size, so that the next
  // frame may draw only parts of it again (BeginFrameAreas). Back ends that show each frame
  // anew return false.
  virtual bool KeepsFrame(int width, int height, float pixelRatio) const { return false; }
  // Starts a frame that draws only the areas again (logical pixels, on whole pixels, apart);
  // everything outside them stays as the last frame left it. Called only after KeepsFrame
  // returned true for the same size.
  virtual void BeginFrameAreas(int width, int height, float pixelRatio, const std::vector<IRECT>& areas)
  {
    BeginFrame(width, height, pixelRatio);
  }
  // In a frame begun with BeginFrameAreas, before the drawing of each of its areas: what
  // follows is clipped to the area, so a back end may limit its work to it.
  virtual void BeginArea(const IRECT& area) {}

  // --- state ---------------------------------------------------------------------------------
  // Save/Restore push and pop the clip rectangle and the global alpha.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  // Limits drawing to an axis-aligned rectangle (replaces any previous clip).
  virtual void SetClipRect(const IRECT& r) = 0;
  virtual void ResetClip() = 0;
  // Multiplies the alpha of everything drawn afterwards (0..1).
  virtual void SetGlobalAlpha(float alpha) = 0;

  // --- paths ---------------------------------------------------------------------------------
  virtual void PathClear() = 0; // begins a new path
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  virtual void PathClose() = 0;
  virtual void PathRect(const IRECT& r) = 0;
  virtual void PathRoundRect(const IRECT& r, float cornerRadius) = 0;
  virtual void PathCircle(float cx, float cy, float r) = 0;
  virtual void PathEllipse(float cx, float cy, float rx, float ry) = 0;
  // Arc of radius r around (cx, cy) from angle a1 to a2 in degrees, 0 = 12 o'clock, growing
  // clockwise, a2 >= a1 (a NanoVG back end passes (a - 90) in radians with NVG_CW). As with
  // nvgArc, a path that already has points is joined to the arc's start by a straight segment;
  // otherwise the arc starts a new sub-path.
  virtual void PathArc(float cx, float cy, float r, float a1Deg, float a2Deg) = 0;

  virtual void PathFill(const IColor& color) = 0;
  virtual void PathStroke(const IColor& color, float thickness, ELineCap cap = ELineCap::Butt) = 0;

  // --- text ----------------------------------------------------------------------------------
  // Registers a TrueType face under an id. The data stays valid for the life of the back end
  // (resources are embedded in the binary); the back end must not free it. False on failure.
  virtual bool LoadFont(const char* fontID, const void* data, int size) = 0;
  virtual bool HasFont(const char* fontID) const = 0;

  // Draws one line of UTF-8 text anchored at (x, y): x is the left edge, the centre or the right
  // edge for Near/Center/Far; y is the top, the middle or the bottom for Top/Middle/Bottom
  // (NanoVG: ALIGN_LEFT/CENTER/RIGHT with ALIGN_TOP/MIDDLE/BOTTOM). The size is the font size
  // as given (fontstash's convention). An unknown font id draws with the first loaded face.
  virtual void DrawText(const IText& text, float x, float y, const char* utf8) = 0;

  // Bounds of the text as DrawText would place it at (x, y) with the same alignment.
  virtual IRECT MeasureText(const IText& text, float x, float y, const char* utf8) = 0;

  // --- images --------------------------------------------------------------------------------
  // Decodes an encoded image (PNG) into an RGBA texture. Returns an id > 0 and its size, or 0.
  virtual int CreateImage(const void* encoded, int size, int& width, int& height) = 0;
  virtual void DeleteImage(int imageId) = 0;

  // Draws the image of imageW x imageH pixels with its top-left corner at (x, y), visible only
  // inside dest, at the given alpha. Frames of a strip are chosen by shifting (x, y).
  virtual void DrawImage(int imageId, float x, float y, float imageW, float imageH, const IRECT& dest,
                         float alpha) = 0;
};

} // namespace iplug::igraphics
