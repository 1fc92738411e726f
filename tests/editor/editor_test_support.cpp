/*
 * Gives the editor tests their shared machinery: readers that turn a RecordingBackend's recorded
 * calls back into straight strokes and fills, and the setup of the two fixtures. Both fixtures
 * point the graphics services' resource lookup at the resources embedded in the test binary, so
 * fonts and the logo load by name. EditorFixture clears that lookup on teardown, while
 * PluginEditorTest closes the plug-in window and then resets every service in its destructor.
 * OpenEditor has to run before ControlAt or ClickControl, since both go through the open UI.
 * Clicks and drags step the fixture's clock between events and leave a 1000 ms gap after the
 * release.
 */
#include "tests/editor/editor_test_support.h"

#include "editor/editor.h"
#include "resources/EmbeddedResources.h"

namespace editortest {

std::vector<Line> Lines(const RecordingBackend& backend)
{
  using K = RecordedPathElement::EKind;
  std::vector<Line> lines;
  for (const RecordedCall& call : backend.Calls())
  {
    // Only a path of exactly one MoveTo followed by one LineTo counts, so rectangles, circles and
    // longer polylines are left out.
    if (call.kind != RecordedCall::EKind::Stroke || call.path.size() != 2 || call.path[0].kind != K::MoveTo ||
        call.path[1].kind != K::LineTo)
      continue;
    lines.push_back({call.path[0].v[0], call.path[0].v[1], call.path[1].v[0], call.path[1].v[1], call.color,
                     call.thickness});
  }
  return lines;
}

std::vector<Line> LinesOfColor(const RecordingBackend& backend, const IColor& color)
{
  std::vector<Line> lines;
  for (const Line& line : Lines(backend))
    if (line.color == color)
      lines.push_back(line);
  return lines;
}

std::vector<const RecordedCall*> Fills(const RecordingBackend& backend)
{
  std::vector<const RecordedCall*> fills;
  for (const RecordedCall& call : backend.Calls())
    if (call.kind == RecordedCall::EKind::Fill)
      fills.push_back(&call);
  return fills;
}

namespace {

// When LocateResource finds nothing, the IResourceData stays default-constructed, which the editor
// treats as a missing resource with no font and an invalid bitmap.
IResourceData FindEmbeddedResource(const char* name)
{
  IResourceData data;
  if (const EmbeddedResource* resource = LocateResource(name))
  {
    data.data = resource->data;
    // The embedded size is narrowed to the int that IResourceData holds.
    data.size = static_cast<int>(resource->size);
  }
  return data;
}

} // namespace

void EditorFixture::SetUp()
{
  GetGraphicsServices().locateResource = FindEmbeddedResource;
  Open();
}

void EditorFixture::TearDown() { GetGraphicsServices().locateResource = nullptr; }

PluginEditorTest::PluginEditorTest()
{
  mokan::InstallEditor(plug);
  GetGraphicsServices().locateResource = FindEmbeddedResource;
  host.Reset(48000.0, 64);
}

PluginEditorTest::~PluginEditorTest()
{
  plug.CloseWindow();
  GetGraphicsServices() = IGraphicsServices();
}

IGraphics& PluginEditorTest::OpenEditor(int width, int height)
{
  // Closing any open window first lets a test call OpenEditor again to reopen at another size.
  plug.CloseWindow();
  // The factory is replaced so every editor made from it, including one rebuilt later, runs at 60
  // fps and scale 1 and reads time from the fixture's now rather than the wall clock, which makes
  // animation and double-click timing depend only on the test.
  plug.mMakeGraphicsFunc = [this, width, height] {
    IGraphics* graphics = MakeGraphics(plug, width, height, 60, 1.f);
    graphics->SetClock([this] { return now; });
    return graphics;
  };
  auto recording = std::make_unique<RecordingBackend>();
  // A raw pointer is kept before ownership moves to the graphics, and it is valid only while this
  // editor stays open.
  backend = recording.get();
  IGraphics* graphics = plug.OpenHeadless(std::move(recording));
  EXPECT_NE(graphics, nullptr);
  return *graphics;
}

IControl& PluginEditorTest::ControlAt(int tag)
{
  IControl* control = UI().GetControlWithTag(tag);
  EXPECT_NE(control, nullptr) << "tag " << tag;
  return *control;
}

void PluginEditorTest::ClickControl(int tag)
{
  const IRECT r = ControlAt(tag).GetRECT();
  UI().OnMouseDown(r.MW(), r.MH(), IMouseMod(true));
  Advance(30);
  UI().OnMouseUp(r.MW(), r.MH(), IMouseMod(true));
  Advance(1000); // the next press is not a double click
}

const RecordingBackend& EditorFixture::DrawFrame()
{
  dlg.GetUI()->Draw();
  return *backend;
}

void EditorFixture::Drag(float x0, float y, std::initializer_list<float> xs)
{
  IGraphics& g = *dlg.GetUI();
  const IMouseMod left(true);
  g.OnMouseDown(x0, y, left);
  float last = x0;
  for (float x : xs)
  {
    Advance(20);
    g.OnMouseMove(x, y, left);
    last = x;
  }
  Advance(20);
  g.OnMouseUp(last, y, left);
  Advance(1000); // the next press is not a double click
}

} // namespace editortest
