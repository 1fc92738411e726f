#include "tests/editor/editor_test_support.h"

#include "resources/EmbeddedResources.h"

namespace editortest {

std::vector<Line> Lines(const RecordingBackend& backend)
{
  using K = RecordedPathElement::EKind;
  std::vector<Line> lines;
  for (const RecordedCall& call : backend.Calls())
  {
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

void EditorFixture::SetUp()
{
  GetGraphicsServices().locateResource = [](const char* name) {
    IResourceData data;
    if (const EmbeddedResource* resource = LocateResource(name))
    {
      data.data = resource->data;
      data.size = static_cast<int>(resource->size);
    }
    return data;
  };
  Open();
}

void EditorFixture::TearDown() { GetGraphicsServices().locateResource = nullptr; }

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
