// The idle hook on the host's run loop, and the editor view embedded in a
// host window on an X display (these tests need one: run them under Xvfb).
#include "recording_plug.h"

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/vst3/VST3Factory.h"

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool) clash with the headers above.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace vst3test {
namespace {

using namespace Steinberg;

// Waits until condition holds, for at most a generous bound.
bool WaitFor(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(Idle, RunsFromTheHostContextsRunLoop)
{
  ComponentRig rig(true);
  ASSERT_EQ(rig.runLoop.timers.size(), 1u);
  EXPECT_EQ(rig.runLoop.timers[0].interval, 20u);
  rig.runLoop.FireTimers();
  rig.runLoop.FireTimers();
  EXPECT_EQ(rig.Plug().idles, 2);
  EXPECT_EQ(rig.Plug().idlesElsewhere, 0) << "no thread of the plug-in's own while the host's run loop ticks";
  rig.Component().terminate();
  EXPECT_TRUE(rig.runLoop.timers.empty());
}

TEST(Idle, WithoutARunLoopTicksOnItsOwnThreadNeverBesideTheHostsCalls)
{
  ComponentRig rig(false);
  ASSERT_TRUE(WaitFor([&] { return rig.Plug().idlesElsewhere >= 3; })) << "the idle hook ticks without a run loop";

  // The host's UI-thread calls while the idle thread ticks: none may run
  // beside a tick.
  const int ticksBefore = rig.Plug().idlesElsewhere;
  Steinberg::MemoryStream saved;
  ASSERT_EQ(rig.Component().getState(&saved), kResultOk);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int i = 0; rig.Plug().idlesElsewhere < ticksBefore + 10; ++i)
  {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the idle thread stopped ticking";
    // A host's UI thread makes its calls now and then, not back to back.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    rig.Component().setParamNormalized(RecordingPlug::kGain, (i % 100) / 100.0);
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    rig.Component().setState(&saved);
    Steinberg::MemoryStream state;
    rig.Component().getState(&state);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 44100.0 + i};
    rig.Component().setupProcessing(setup);
  }
  EXPECT_EQ(rig.Plug().overlaps, 0);
  EXPECT_TRUE(rig.handler.calls.empty()) << "the idle thread never calls the host";
}

TEST(Idle, SetupProcessingRunsATickAfterTheReset)
{
  ComponentRig rig(true);
  ASSERT_EQ(rig.Setup(48000.0, 256), kResultOk);
  EXPECT_EQ(rig.Plug().idles, 1) << "without waiting for the run loop";
  EXPECT_EQ(rig.Plug().resetsAtLastIdle, 1);
}

TEST(Idle, RunsFromTheFactorysHostContextWhenTheInstanceGetsNone)
{
  vst3fakes::RunLoop factoryLoop;
  vst3fakes::HostContext factoryContext(&factoryLoop);
  auto* factory = iplug::vst3::VST3Factory::Acquire();
  factory->setHostContext(&factoryContext);
  {
    ComponentRig rig(false);
    ASSERT_EQ(factoryLoop.timers.size(), 1u);
    factoryLoop.FireTimers();
    EXPECT_EQ(rig.Plug().idles, 1);
  }
  EXPECT_TRUE(factoryLoop.timers.empty());
  factory->release();
}

// An X server resets itself when its last client disconnects and refuses
// connections meanwhile: one connection held for the whole test program
// keeps it up between tests, and the first one waits out a reset left by
// the previous program.
Display* OpenDisplay()
{
  static Display* held = [] {
    for (int attempt = 0; attempt < 100; ++attempt)
    {
      if (Display* display = XOpenDisplay(nullptr))
        return display;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return static_cast<Display*>(nullptr);
  }();
  return held ? XOpenDisplay(nullptr) : nullptr;
}

// A host window on the X display.
class HostWindow
{
public:
  HostWindow()
  {
    mDisplay = OpenDisplay();
    if (mDisplay)
    {
      // Above the row of the screen that the window tests keep for themselves
      // (from y 760 on), which tests running at the same time must not cover.
      mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1400, 740, 0, 0, 0);
      XMapWindow(mDisplay, mWindow);
      XSync(mDisplay, False);
    }
  }
  ~HostWindow()
  {
    if (mDisplay)
    {
      XDestroyWindow(mDisplay, mWindow);
      XCloseDisplay(mDisplay);
    }
  }
  bool Ok() const { return mDisplay != nullptr; }
  void* Id() const { return reinterpret_cast<void*>(mWindow); }
  // The plug-in's window inside this one, or 0.
  Window Child()
  {
    XSync(mDisplay, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(mDisplay, mWindow, &root, &parent, &children, &count);
    const Window child = count > 0 ? children[0] : 0;
    if (children)
      XFree(children);
    return child;
  }
  bool ChildSize(int& width, int& height)
  {
    XWindowAttributes attributes{};
    const Window child = Child();
    if (child == 0 || XGetWindowAttributes(mDisplay, child, &attributes) == 0)
      return false;
    width = attributes.width;
    height = attributes.height;
    return true;
  }

  // Hides or shows the window, as a host hides its editor window without
  // removing the view.
  void Show(bool show)
  {
    if (show)
      XMapWindow(mDisplay, mWindow);
    else
      XUnmapWindow(mDisplay, mWindow);
    XSync(mDisplay, False);
  }

private:
  Display* mDisplay = nullptr;
  Window mWindow = 0;
};

// Counts the times it is drawn.
class DrawCounter final : public iplug::igraphics::IControl
{
public:
  DrawCounter() : IControl(iplug::igraphics::IRECT(0, 0, 10, 10)) {}
  void Draw(iplug::igraphics::IGraphics&) override { ++draws; }
  int draws = 0;
};

class ViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the view tests need an X display (run them under Xvfb)";
    ASSERT_TRUE(host.Ok()) << "cannot open the X display";
  }

  HostWindow host;
};

TEST_F(ViewTest, EmbedsTheEditorResizesWithinLimitsAndGoesWithItsWindow)
{
  // No run loop in the host context: idle runs on the frame's while the view is attached.
  ComponentRig rig(false, true);
  vst3fakes::RunLoop frameLoop;
  vst3fakes::PlugFrame frame(&frameLoop);

  EXPECT_EQ(rig.Component().createView("other"), nullptr);
  IPlugView* view = rig.Component().createView(Vst::ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(rig.Component().createView(Vst::ViewType::kEditor), nullptr) << "one editor at a time";
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_NE(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 1024);
  EXPECT_EQ(size.getHeight(), 620);

  ASSERT_TRUE(WaitFor([&] { return rig.Plug().idlesElsewhere >= 1; })) << "idle on the plug-in's thread meanwhile";
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(host.Id(), kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_NE(rig.Plug().GetUI(), nullptr);
  EXPECT_EQ(frameLoop.watches.size(), 1u) << "the editor window's X connection";
  EXPECT_EQ(frameLoop.timers.size(), 2u) << "drawing and idle";
  const int idlesBefore = rig.Plug().idles;
  const int idlesElsewhereBefore = rig.Plug().idlesElsewhere;
  frameLoop.FireTimers();
  EXPECT_EQ(rig.Plug().idles, idlesBefore + 1);
  EXPECT_EQ(rig.Plug().idlesElsewhere, idlesElsewhereBefore) << "the plug-in's idle thread stopped";
  int width = 0;
  int height = 0;
  ASSERT_TRUE(host.ChildSize(width, height));
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 620);

  EXPECT_EQ(view->canResize(), kResultTrue);
  struct Case
  {
    int width, height, expectedWidth, expectedHeight;
  };
  for (const Case& c : {Case{100, 50, 800, 620}, Case{9000, 9000, 8192, 8192}, Case{1200, 700, 1200, 700}})
  {
    ViewRect asked(0, 0, c.width, c.height);
    ASSERT_EQ(view->checkSizeConstraint(&asked), kResultTrue);
    EXPECT_EQ(asked.getWidth(), c.expectedWidth);
    EXPECT_EQ(asked.getHeight(), c.expectedHeight);
  }
  ViewRect hostSize(0, 0, 1200, 700);
  ASSERT_EQ(view->onSize(&hostSize), kResultOk);
  EXPECT_EQ(rig.Plug().GetUI()->Width(), 1200);
  EXPECT_EQ(rig.Plug().GetUI()->Height(), 700);
  ASSERT_TRUE(host.ChildSize(width, height));
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 700);
  EXPECT_TRUE(frame.requests.empty()) << "a host resize is not sent back to the host";

  // The editor resizes itself (its corner handle): the host's frame is asked.
  rig.Plug().GetUI()->ResizeFromUI(900, 650);
  ASSERT_EQ(frame.requests.size(), 1u);
  EXPECT_EQ(frame.requests[0].getWidth(), 900);
  EXPECT_EQ(frame.requests[0].getHeight(), 650);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 900);
  EXPECT_EQ(size.getHeight(), 650);
  frameLoop.FireTimers();
  ASSERT_TRUE(host.ChildSize(width, height));
  EXPECT_EQ(width, 900);

  ASSERT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(rig.Plug().GetUI(), nullptr);
  EXPECT_TRUE(frameLoop.timers.empty());
  EXPECT_TRUE(frameLoop.watches.empty());
  EXPECT_EQ(host.Child(), 0u) << "the editor's window is destroyed with the editor";
  EXPECT_TRUE(WaitFor([&] { return rig.Plug().idlesElsewhere > idlesElsewhereBefore; }))
      << "the plug-in's idle thread ticks again once the editor is gone";
  view->setFrame(nullptr);
  view->release();

  // The next view opens at the size the last one closed at.
  IPlugView* again = rig.Component().createView(Vst::ViewType::kEditor);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 900);
  EXPECT_EQ(size.getHeight(), 650);
  again->release();
}

// A host that hides its editor window without removing the view (Ardour):
// nothing is drawn and the view's timer wakes the host's thread only rarely,
// while the idle tick goes on; shown again, the editor is drawn at once and
// the timer keeps the editor's pace again.
TEST_F(ViewTest, WhileTheHostHidesItsWindowNothingIsDrawnAndTheViewLooksRarely)
{
  ComponentRig rig(false, true);
  vst3fakes::RunLoop frameLoop;
  vst3fakes::PlugFrame frame(&frameLoop);
  IPlugView* view = rig.Component().createView(Vst::ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(host.Id(), kPlatformTypeX11EmbedWindowID), kResultOk);
  auto* counter = new DrawCounter();
  rig.Plug().GetUI()->AttachControl(counter);
  const auto pumpUntil = [&](const std::function<bool()>& done) {
    return WaitFor([&] {
      frameLoop.FireWatches();
      frameLoop.FireTimers();
      return done();
    });
  };
  using Intervals = std::vector<Linux::TimerInterval>;
  const Intervals shown = frameLoop.Intervals();
  ASSERT_EQ(shown.size(), 2u) << "drawing and idle";
  EXPECT_EQ(shown[0], 8) << "the editor's pace";

  int draws = counter->draws;
  counter->SetDirty(false);
  ASSERT_TRUE(pumpUntil([&] { return counter->draws > draws; })) << "drawn while it can be seen";

  host.Show(false);
  ASSERT_TRUE(pumpUntil([&] { return frameLoop.Intervals()[1] == 250; }))
      << "hidden, the view looks at the window four times a second";
  EXPECT_EQ(frameLoop.Intervals()[0], 20) << "the idle tick keeps its timer";
  draws = counter->draws;
  const int idles = rig.Plug().idles;
  counter->SetDirty(false);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until)
  {
    frameLoop.FireWatches();
    frameLoop.FireTimers();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(counter->draws, draws) << "nothing is drawn while the window cannot be seen";
  EXPECT_GT(rig.Plug().idles, idles) << "the idle tick goes on";

  host.Show(true);
  ASSERT_TRUE(pumpUntil([&] { return counter->draws > draws; })) << "shown again, the editor is drawn";
  EXPECT_EQ(frameLoop.Intervals()[1], 8) << "at the editor's pace again";

  ASSERT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  view->release();
}

TEST_F(ViewTest, RefusesToAttachWithoutARunLoopOrToAnotherWindowType)
{
  ComponentRig rig(false, true);
  vst3fakes::PlugFrame frameWithoutLoop(nullptr);
  IPlugView* view = rig.Component().createView(Vst::ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  view->setFrame(&frameWithoutLoop);
  EXPECT_NE(view->attached(host.Id(), kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_NE(view->attached(host.Id(), kPlatformTypeHWND), kResultOk);
  EXPECT_EQ(rig.Plug().GetUI(), nullptr);
  EXPECT_EQ(host.Child(), 0u);
  view->setFrame(nullptr);
  view->release();
}

TEST(View, APlugInWithoutAnEditorMakesNoView)
{
  ComponentRig rig(true, false);
  EXPECT_EQ(rig.Component().createView(Vst::ViewType::kEditor), nullptr);
}

} // namespace
} // namespace vst3test
