/*
 * Gives the graphics test files a shared harness. TestDelegate stores each UI-side hook call in
 * public vectors instead of passing it on. ProbeControl appends one name per event so tests can
 * compare sequences. GraphicsFixture owns one delegate and a clock value that the editor reads.
 * Open must run before Attach, Click or anything that calls GetUI, because those dereference the
 * editor it creates.
 */
#pragma once

// A fake editor delegate with a few parameters, a probe control that logs its events, and a
// fixture that opens a headless editor with a recording back end and a test clock.

#include "framework/core/IPlugParameter.h"
#include "framework/graphics/IControls.h"
#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/NullBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gfxtest {

using namespace iplug;
using namespace iplug::igraphics;

// The order fixes the indices, which appear in gesture strings such as "begin 0" and "begin 2".
enum ETestParams
{
  kParamPercent = 0, // 0..100 %, default 50, step 0.1
  kParamLength,      // enumeration "1/4" "1/2" "1" "2" "4", default "1"
  kParamTime,        // 0..500 ms, default 50, step 1
  kNumTestParams
};

// One value the UI sent, already normalised to the parameter's 0..1 range.
struct ParamSend
{
  int idx;
  double normalized;
};

class TestDelegate : public IGEditorDelegate
{
public:
  TestDelegate() : IGEditorDelegate(kNumTestParams)
  {
    GetParam(kParamPercent)->InitDouble("Percent", 50.0, 0.0, 100.0, 0.1, "%");
    // The default index 2 selects "1" of the five items.
    GetParam(kParamLength)->InitEnum("Length", 2, {"1/4", "1/2", "1", "2", "4"});
    GetParam(kParamTime)->InitDouble("Time", 50.0, 0.0, 500.0, 1.0, "ms");
  }

  // Records the send, then forwards it so the base delegate's handling still runs.
  void SendParameterValueFromUI(int idx, double normalized) override
  {
    sends.push_back({idx, normalized});
    IGEditorDelegate::SendParameterValueFromUI(idx, normalized);
  }
  // Gesture begin and end are only recorded as "begin <idx>" or "end <idx>", not forwarded.
  void BeginInformHostOfParamChangeFromUI(int idx) override { gestures.push_back("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChangeFromUI(int idx) override { gestures.push_back("end " + std::to_string(idx)); }
  void OnParamChangeUI(int idx, EParamSource source) override { uiChanges.push_back({idx, source}); }
  void OnEditorResized(int w, int h) override { resizes.push_back({w, h}); }

  std::vector<ParamSend> sends;
  std::vector<std::string> gestures;
  std::vector<std::pair<int, EParamSource>> uiChanges;
  std::vector<std::pair<int, int>> resizes;
};

// Logs every event it receives as a short string.
class ProbeControl : public IControl
{
public:
  explicit ProbeControl(const IRECT& r, int paramIdx = kNoParameter, IActionFunction action = nullptr)
    : IControl(r, paramIdx, std::move(action))
  {
  }

  void Draw(IGraphics&) override { ++draws; }
  void OnMouseDown(float x, float y, const IMouseMod&) override { Log("down", x, y); }
  void OnMouseUp(float x, float y, const IMouseMod&) override { Log("up", x, y); }
  void OnMouseDblClick(float x, float y, const IMouseMod&) override { Log("dbl", x, y); }
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod&) override
  {
    Log("drag", x, y);
    deltas.push_back({dX, dY});
  }
  // Calls the base so the hover state read through GetMouseIsOver still changes.
  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    Log("over", x, y);
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override
  {
    events.push_back("out");
    IControl::OnMouseOut();
  }
  void OnMouseWheel(float x, float y, const IMouseMod&, float) override { Log("wheel", x, y); }
  // Stored as "drop <path>"; Count matches it by the "drop " prefix.
  void OnDrop(const char* path) override { events.push_back(std::string("drop ") + path); }
  // Without this override, drops would be refused, as the ControlDefaults test shows for a plain
  // control.
  bool AcceptsDrops() const override { return true; }

  // Counts entries equal to name or starting with name plus a space: Count("drop") counts "drop
  // /tmp/a.wav" but not "dropped".
  int Count(const std::string& name) const
  {
    int n = 0;
    for (const std::string& e : events)
      if (e == name || e.rfind(name + " ", 0) == 0) ++n;
    return n;
  }

  std::vector<std::string> events;
  std::vector<std::pair<float, float>> deltas;
  int draws = 0;

private:
  void Log(const char* name, float, float) { events.push_back(name); }
};

class GraphicsFixture : public ::testing::Test
{
protected:
  // Opens a headless editor of w x h; layout (when given) becomes the delegate's layout function.
  IGraphics& Open(int w = 1024, int h = 620, std::function<void(IGraphics*)> layout = nullptr)
  {
    // Each editor the delegate makes reads the fixture's now through SetClock, so only Advance
    // moves time.
    dlg.mMakeGraphicsFunc = [this, w, h] {
      IGraphics* graphics = MakeGraphics(dlg, w, h, 60, 1.f);
      graphics->SetClock([this] { return now; });
      return graphics;
    };
    dlg.mLayoutFunc = std::move(layout);
    // The back end is moved into the editor; backend keeps a non-owning pointer for reading the
    // recorded calls.
    auto recording = std::make_unique<RecordingBackend>();
    backend = recording.get();
    IGraphics* graphics = dlg.OpenHeadless(std::move(recording));
    EXPECT_NE(graphics, nullptr);
    return *graphics;
  }

  template <class T>
  T* Attach(T* control, int tag = kNoTag)
  {
    dlg.GetUI()->AttachControl(control, tag);
    return control;
  }

  void Advance(double ms) { now += ms; }

  // A press and release at one point, with time passing in between.
  void Click(float x, float y, const IMouseMod& mod = IMouseMod(true))
  {
    IGraphics& g = *dlg.GetUI();
    g.OnMouseDown(x, y, mod);
    // 30 ms between press and release keeps two quick Clicks within double-click timing.
    Advance(30);
    g.OnMouseUp(x, y, mod);
  }

  TestDelegate dlg;
  RecordingBackend* backend = nullptr;
  // Milliseconds; Advance adds to it.
  double now = 10000.0;
};

} // namespace gfxtest
