// Shared pieces of the editor's logic tests: a headless editor on the
// recording back end with the embedded fonts and logo reachable by name, and
// readers that turn the recorded drawing back into lines and fills.
#pragma once

#include "tests/graphics/graphics_fixture.h"

#include <vector>

namespace editortest {

using namespace iplug;
using namespace iplug::igraphics;

// One straight stroke: a path of one move and one line.
struct Line
{
  float x1, y1, x2, y2;
  IColor color;
  float thickness;
};

// The straight strokes of the last frame, in drawing order.
std::vector<Line> Lines(const RecordingBackend& backend);
// The strokes of the last frame drawn in one colour.
std::vector<Line> LinesOfColor(const RecordingBackend& backend, const IColor& color);
// The fills of the last frame, in drawing order.
std::vector<const RecordedCall*> Fills(const RecordingBackend& backend);

// A headless editor whose graphics find resources by name in the binary.
class EditorFixture : public gfxtest::GraphicsFixture
{
protected:
  void SetUp() override;
  void TearDown() override;

  // Draws one whole frame and returns the recording of it.
  const RecordingBackend& DrawFrame();

  // A press, moves with the button held, and a release, through the graphics.
  void Drag(float x0, float y, std::initializer_list<float> xs);
};

} // namespace editortest
