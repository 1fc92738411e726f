#pragma once

// Drawing back ends without a GPU: NullBackend draws nothing (used before a window exists and
// in headless runs) and RecordingBackend keeps a list of what was drawn, for logic tests.
// Both measure text approximately: each character is half the font size wide and a line is
// the font size high. Images are "decoded" by reading the size from a PNG header.

#include "framework/graphics/IGraphicsBackend.h"

#include <set>
#include <string>
#include <vector>

namespace iplug::igraphics {

class NullBackend : public IGraphicsBackend
{
public:
  void BeginFrame(int, int, float) override {}
  void EndFrame() override {}
  void Save() override {}
  void Restore() override {}
  void SetClipRect(const IRECT&) override {}
  void ResetClip() override {}
  void SetGlobalAlpha(float) override {}

  void PathClear() override {}
  void PathMoveTo(float, float) override {}
  void PathLineTo(float, float) override {}
  void PathClose() override {}
  void PathRect(const IRECT&) override {}
  void PathRoundRect(const IRECT&, float) override {}
  void PathCircle(float, float, float) override {}
  void PathEllipse(float, float, float, float) override {}
  void PathArc(float, float, float, float, float) override {}
  void PathFill(const IColor&) override {}
  void PathStroke(const IColor&, float, ELineCap) override {}

  bool LoadFont(const char* fontID, const void* data, int size) override;
  bool HasFont(const char* fontID) const override;
  void DrawText(const IText&, float, float, const char*) override {}
  IRECT MeasureText(const IText& text, float x, float y, const char* utf8) override;

  int CreateImage(const void* encoded, int size, int& width, int& height) override;
  void DeleteImage(int imageId) override;
  void DrawImage(int, float, float, float, float, const IRECT&, float) override {}

  int NLiveImages() const { return static_cast<int>(mImages.size()); }

  // Size of a PNG from its header; false when the data is not a PNG.
  static bool ReadPngSize(const void* data, int size, int& width, int& height);
  // Number of UTF-8 characters.
  static int CountCharacters(const char* utf8);

private:
  std::set<std::string> mFonts;
  std::set<int> mImages;
  int mNextImageId = 1;
};

// One recorded shape of a path.
struct RecordedPathElement
{
  enum class EKind { MoveTo, LineTo, Close, Rect, RoundRect, Circle, Ellipse, Arc };
  explicit RecordedPathElement(EKind k) : kind(k) {}
  EKind kind;
  float v[6] = {};  // MoveTo/LineTo: x y; Circle: cx cy r; Ellipse: cx cy rx ry; Arc: cx cy r a1 a2;
                    // RoundRect: radius in v[0]
  IRECT rect;       // Rect/RoundRect
};

// One paint operation with the state it was made in.
struct RecordedCall
{
  enum class EKind { Fill, Stroke, Text, Image };
  explicit RecordedCall(EKind k) : kind(k) {}
  EKind kind;
  IColor color;
  float thickness = 0.f;
  ELineCap cap = ELineCap::Butt;
  std::vector<RecordedPathElement> path; // Fill, Stroke
  std::string text;                      // Text
  IText textStyle;                       // Text
  float x = 0.f;                         // Text anchor; Image origin
  float y = 0.f;
  int imageId = 0;                       // Image
  IRECT dest;                            // Image
  float alpha = 1.f;                     // global alpha (times image alpha)
  bool clipped = false;
  IRECT clip;

  // Bounding box of the path (or of the text / image).
  IRECT Bounds() const;
};

class RecordingBackend : public NullBackend
{
public:
  void BeginFrame(int width, int height, float pixelRatio) override;
  void EndFrame() override { ++mFramesEnded; }
  // Off by default: every frame is drawn whole. On, it acts as a back end that keeps the last
  // frame of its size, so frames may draw only areas again.
  void SetKeepsFrames(bool keeps) { mKeepsFrames = keeps; }
  bool KeepsFrame(int width, int height, float pixelRatio) const override;
  void BeginFrameAreas(int width, int height, float pixelRatio, const std::vector<IRECT>& areas) override;
  // The areas the last frame begun draws again; empty for a whole frame.
  const std::vector<IRECT>& FrameAreas() const { return mFrameAreas; }
  void Save() override;
  void Restore() override;
  void SetClipRect(const IRECT& r) override;
  void ResetClip() override;
  void SetGlobalAlpha(float alpha) override { mState.alpha = alpha; }

  void PathClear() override { mPath.clear(); }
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

  void DrawText(const IText& text, float x, float y, const char* utf8) override;
  void DrawImage(int imageId, float x, float y, float imageW, float imageH, const IRECT& dest, float alpha) override;

  // Calls of the last frame begun (cleared by BeginFrame).
  const std::vector<RecordedCall>& Calls() const { return mCalls; }
  int FramesBegun() const { return mFramesBegun; }
  int FramesEnded() const { return mFramesEnded; }
  int LastFrameWidth() const { return mFrameWidth; }
  int LastFrameHeight() const { return mFrameHeight; }

  // Texts drawn in the last frame, in order.
  std::vector<std::string> Texts() const;
  // The first text call with this string, or null.
  const RecordedCall* FindText(const char* str) const;
  int CountCalls(RecordedCall::EKind kind) const;

private:
  struct State
  {
    float alpha = 1.f;
    bool clipped = false;
    IRECT clip;
  };

  void Record(RecordedCall call);

  std::vector<RecordedCall> mCalls;
  std::vector<RecordedPathElement> mPath;
  State mState;
  std::vector<State> mStack;
  int mFramesBegun = 0;
  int mFramesEnded = 0;
  int mFrameWidth = 0;
  int mFrameHeight = 0;
  bool mKeepsFrames = false;
  std::vector<IRECT> mFrameAreas;
};

} // namespace iplug::igraphics
