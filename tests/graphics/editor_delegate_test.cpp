/*
 * Checks how the editor delegate ties parameters, layout and windows to the graphics. Tests open
 * an editor through the fixture with a layout function, or set the delegate's graphics factory and
 * the services' window factory themselves. They then push values from the delegate side and read
 * what TestDelegate recorded: sends, gestures and UI changes. FakeWindow stands in for a platform
 * window and writes each request into a log, so the order of calls can be checked.
 */
#include "graphics_fixture.h"

namespace gfxtest {
namespace {

class EditorDelegateTest : public GraphicsFixture
{
};

TEST_F(EditorDelegateTest, DelegateValueReachesEveryBoundControlWithoutActionOrStore)
{
  int actions = 0;
  auto countAction = [&actions](IControl*) { ++actions; };
  ProbeControl* a = nullptr;
  ProbeControl* b = nullptr;
  ProbeControl* other = nullptr;
  Open(1024, 620, [&](IGraphics* g) {
    // Returns early if controls already exist, so the three probes are attached only once even if
    // the layout runs again.
    if (g->NControls() > 0) return;
    a = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(0, 0, 10, 10), kParamTime, countAction)));
    b = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(20, 0, 30, 10), kParamTime, countAction)));
    other = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(40, 0, 50, 10), kParamPercent, countAction)));
  });
  ASSERT_NE(a, nullptr);
  // Draws one frame so the controls start clean and IsDirty below reflects only the delegate's
  // values.
  dlg.GetUI()->ProcessFrame();

  // 250 of the 0..500 range normalises to 0.5. It reaches both controls bound to kParamTime; the
  // kParamPercent control stays untouched.
  dlg.SendParameterValueFromDelegate(kParamTime, 250.0, false); // a real value
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.5);
  EXPECT_TRUE(a->IsDirty());
  EXPECT_TRUE(b->IsDirty());
  EXPECT_FALSE(other->IsDirty());

  dlg.SendParameterValueFromDelegate(kParamTime, 0.1, true); // already normalised
  EXPECT_DOUBLE_EQ(a->GetValue(), 0.1);
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.1);

  // Delegate values only move the controls: no action function runs, nothing is sent back, no
  // gesture opens, and the stored parameter keeps its 50 ms default.
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(dlg.sends.empty());
  EXPECT_TRUE(dlg.gestures.empty());
  EXPECT_DOUBLE_EQ(dlg.GetParam(kParamTime)->Value(), 50.0);
  // One UI change per call; the second one is tagged as coming from the delegate.
  ASSERT_EQ(dlg.uiChanges.size(), 2u);
  EXPECT_EQ(dlg.uiChanges[1], std::make_pair(int(kParamTime), kDelegate));
}

TEST_F(EditorDelegateTest, ControlHeldByTheUserIgnoresDelegateValues)
{
  ProbeControl* held = nullptr;
  Open(1024, 620, [&](IGraphics* g) {
    held = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(0, 0, 100, 100), kParamTime)));
  });
  IGraphics& g = *dlg.GetUI();
  // The press captures the control, so the delegate's value must not override what the user holds.
  g.OnMouseDown(50, 50, IMouseMod(true));
  dlg.SendParameterValueFromDelegate(kParamTime, 0.9, true);
  EXPECT_DOUBLE_EQ(held->GetValue(), 0.1); // 50 ms of 0..500
  g.OnMouseUp(50, 50, IMouseMod(true));
  dlg.SendParameterValueFromDelegate(kParamTime, 0.9, true);
  // After the release, the same value is taken.
  EXPECT_DOUBLE_EQ(held->GetValue(), 0.9);
}

TEST_F(EditorDelegateTest, WithoutAnEditorOnlyTheHookRuns)
{
  ASSERT_EQ(dlg.GetUI(), nullptr);
  // With no editor open, the delegate still calls OnParamChangeUI.
  dlg.SendParameterValueFromDelegate(kParamPercent, 10.0, false);
  ASSERT_EQ(dlg.uiChanges.size(), 1u);
  EXPECT_EQ(dlg.uiChanges[0].first, kParamPercent);
}

TEST_F(EditorDelegateTest, OpeningRunsLayoutOnceAndShowsCurrentParameterValues)
{
  // Set before opening, so the new control shows 25 of 0..100, that is 0.25, without any frame
  // being drawn.
  dlg.GetParam(kParamPercent)->Set(25.0);
  int layouts = 0;
  ProbeControl* bound = nullptr;
  Open(1024, 620, [&](IGraphics* g) {
    ++layouts;
    bound = static_cast<ProbeControl*>(g->AttachControl(new ProbeControl(IRECT(0, 0, 10, 10), kParamPercent), 3));
  });
  EXPECT_EQ(layouts, 1);
  ASSERT_NE(bound, nullptr);
  EXPECT_DOUBLE_EQ(bound->GetValue(), 0.25);
  EXPECT_EQ(dlg.GetUI()->GetControlWithTag(3), bound);
  EXPECT_EQ(dlg.GetUI()->GetControlWithTag(4), nullptr);

  dlg.CloseWindow();
  EXPECT_EQ(dlg.GetUI(), nullptr);
}

TEST_F(EditorDelegateTest, NoFactoryNoEditorAndNoPlatformNoWindow)
{
  // No graphics factory is set yet, so no editor can be made.
  EXPECT_EQ(dlg.OpenHeadless(), nullptr);
  dlg.mMakeGraphicsFunc = [this] { return MakeGraphics(dlg, 1024, 620); };
  // With a factory but no window factory, OpenWindow returns null and leaves no UI behind.
  GetGraphicsServices().makeWindow = nullptr;
  EXPECT_EQ(dlg.OpenWindow(nullptr), nullptr);
  EXPECT_EQ(dlg.GetUI(), nullptr);
}

TEST_F(EditorDelegateTest, ReopensAtTheSizeItWasLeftAt)
{
  // Both opens ask for 1024 x 620, yet the second one reports the size the first editor was
  // resized to.
  Open(1024, 620, [](IGraphics* g) { g->SetLayoutOnResize(true); });
  dlg.GetUI()->Resize(900, 700);
  dlg.CloseWindow();

  IGraphics& g = Open(1024, 620, [](IGraphics* g) { g->SetLayoutOnResize(true); });
  EXPECT_EQ(g.Width(), 900);
  EXPECT_EQ(g.Height(), 700);
}

// A platform window that records what the graphics asks of it.
class FakeWindow : public IPlatformWindow
{
public:
  // Holds the caller's log by reference, so the log must outlive the window.
  explicit FakeWindow(std::vector<std::string>& log) : mLog(log) {}
  // Logging from the destructor shows when the window is destroyed relative to the other requests.
  ~FakeWindow() override { mLog.push_back("destroyed"); }
  IGraphicsBackend* GetBackend() override { return &mBackend; }
  // Returns itself, which lets the test compare the editor's window handle with what OpenWindow
  // returned.
  void* GetWindowHandle() override { return this; }
  // Logs the cursor as its integer enum value.
  void SetMouseCursor(ECursor c) override { mLog.push_back("cursor " + std::to_string(static_cast<int>(c))); }
  void HideMouseCursor(bool hide, bool) override { mLog.push_back(hide ? "hide" : "show"); }
  void RequestResize(int w, int h) override { mLog.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }

private:
  std::vector<std::string>& mLog;
  RecordingBackend mBackend;
};

TEST_F(EditorDelegateTest, OpenWindowUsesThePlatformFactoryAndCloseDestroysTheWindow)
{
  std::vector<std::string> log;
  void* parentSeen = nullptr;
  GetGraphicsServices().makeWindow = [&](IGraphics&, void* parent) -> std::unique_ptr<IPlatformWindow> {
    parentSeen = parent;
    return std::make_unique<FakeWindow>(log);
  };
  dlg.mMakeGraphicsFunc = [this] { return MakeGraphics(dlg, 1024, 620); };
  int parent = 0;
  // The parent is only compared by address; the fake factory never reads through it.
  void* handle = dlg.OpenWindow(&parent);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(parentSeen, &parent);
  EXPECT_EQ(dlg.GetUI()->GetWindowHandle(), handle);

  dlg.GetUI()->SetMouseCursor(ECursor::HAND);
  dlg.GetUI()->HideMouseCursor(true, true);
  dlg.CloseWindow();
  // Reset because the services object outlives this test.
  GetGraphicsServices().makeWindow = nullptr;
  // The hidden cursor is shown again before the window goes.
  EXPECT_EQ(log, (std::vector<std::string>{"cursor 11", "hide", "show", "destroyed"}));
}

} // namespace
} // namespace gfxtest
