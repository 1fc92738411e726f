// Shared pieces of the editor's logic tests: a headless editor on the
// recording back end with the embedded fonts and logo reachable by name, and
// readers that turn the recorded drawing back into lines and fills.
#pragma once

#include "framework/base/HeadlessHost.h"
#include "plugin/MOKAN.h"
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

// MOKAN at 48 kHz in a headless host, with its own editor: opened headless
// on the recording back end with a test clock, at the default size or any
// other, with the embedded fonts and logo reachable by name.
class PluginEditorTest : public ::testing::Test
{
protected:
  PluginEditorTest();
  ~PluginEditorTest() override;

  // Opens the editor (closing one that is open) at width x height, made the
  // way the plug-in's graphics factory makes it.
  IGraphics& OpenEditor(int width = 1024, int height = 620);
  IGraphics& UI() { return *plug.GetUI(); }
  IControl& ControlAt(int tag);
  template <class T>
  T& Control(int tag)
  {
    return dynamic_cast<T&>(ControlAt(tag));
  }
  // A press and a release at the centre of the control under tag.
  void ClickControl(int tag);
  void Advance(double ms) { now += ms; }
  void Tick(int count = 1) { host.Idle(count); }

  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host{plug};
  RecordingBackend* backend = nullptr;
  double now = 10000.0;
};

} // namespace editortest
