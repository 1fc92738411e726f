#include "framework/vst3/VST3View.h"

#include "framework/graphics/IGraphics.h"
#include "framework/platform/PlatformServices.h"
#include "framework/platform/X11PlatformWindow.h"
#include "framework/vst3/VST3Component.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include "framework/platform/X11GLWindow.h"

#include <GL/glx.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace iplug::vst3 {

using namespace Steinberg;

namespace {

// How often the editor window's events and timers are looked at; shorter
// than a frame at 60 frames per second.
constexpr int kPumpIntervalMs = 8;
// The same while the window cannot be seen: only to catch X events that
// arrived without waking the connection's watch (read by another Xlib call).
constexpr int kHiddenPumpIntervalMs = 250;

igraphics::X11GLWindow* NativeWindowOf(Plugin& plug)
{
  igraphics::IGraphics* ui = plug.GetUI();
  igraphics::X11PlatformWindow* window = ui ? igraphics::X11PlatformWindow::Of(*ui) : nullptr;
  return window ? &window->GetNativeWindow() : nullptr;
}

} // namespace

VST3View::VST3View(VST3Component& component)
  : mComponent(component),
    mPumpTimer(owned(new RunLoopTimer([this] { Pump(); }))),
    mEventWatch(owned(new RunLoopFdWatch([this] { Pump(); })))
{
  mComponent.addRef();
  int width = 0;
  int height = 0;
  mComponent.GetPlug().GetEditorSize(width, height);
  rect = ViewRect(0, 0, width, height);
}

VST3View::~VST3View()
{
  if (isAttached())
    removed();
  mComponent.ViewDestroyed(this);
  mComponent.release();
}

tresult PLUGIN_API VST3View::isPlatformTypeSupported(FIDString type)
{
  return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VST3View::attached(void* parent, FIDString type)
{
  if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue || isAttached())
    return kResultFalse;
  // The window's events and drawing need the host's run loop.
  IRunLoop* runLoop = QueryRunLoop(plugFrame);
  if (runLoop == nullptr)
    return kResultFalse;

  // The idle thread may tick until the idle moves onto this frame's run loop.
  const auto lock = mComponent.LockMainThread();
  Plugin& plug = mComponent.GetPlug();
  igraphics::InstallPlatformServices();
  const ViewRect requested = rect;
  mAttaching = true;
  void* window = plug.OpenWindow(parent);
  mAttaching = false;
  igraphics::X11GLWindow* native = NativeWindowOf(plug);
  if (window == nullptr || native == nullptr)
  {
    plug.CloseWindow();
    runLoop->release();
    return kResultFalse;
  }
  // The size the host asked for (it read it from getSize, or set it with
  // onSize before the window existed).
  ResizeEditor(requested.getWidth(), requested.getHeight());

  mEventWatch->Start(runLoop, native->ConnectionFd());
  mRunLoop = runLoop;
  mPumpFast = native->CanBeSeen();
  mPumpTimer->Start(runLoop, mPumpFast ? kPumpIntervalMs : kHiddenPumpIntervalMs);
  mComponent.ViewAttached(this, runLoop);
  runLoop->release();
  CPluginView::attached(parent, type);
  Pump();
  return kResultOk;
}

tresult PLUGIN_API VST3View::removed()
{
  const auto lock = mComponent.LockMainThread();
  mPumpTimer->Stop();
  mEventWatch->Stop();
  mRunLoop = nullptr;
  mComponent.ViewRemoved(this);
  mComponent.GetPlug().CloseWindow();
  return CPluginView::removed();
}

tresult PLUGIN_API VST3View::getSize(ViewRect* size)
{
  if (size == nullptr)
    return kInvalidArgument;
  if (isAttached())
  {
    int width = 0;
    int height = 0;
    mComponent.GetPlug().GetEditorSize(width, height);
    rect = ViewRect(0, 0, width, height);
  }
  *size = rect;
  return kResultOk;
}

tresult PLUGIN_API VST3View::onSize(ViewRect* newSize)
{
  if (newSize == nullptr)
    return kInvalidArgument;
  int width = newSize->getWidth();
  int height = newSize->getHeight();
  ClampToLimits(width, height);
  rect = ViewRect(0, 0, width, height);
  if (isAttached())
  {
    const auto lock = mComponent.LockMainThread();
    mInHostResize = true;
    ResizeEditor(width, height);
    mInHostResize = false;
  }
  return kResultOk;
}

tresult PLUGIN_API VST3View::canResize()
{
  return mComponent.GetPlug().GetConfig().plugHostResize ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VST3View::checkSizeConstraint(ViewRect* constrained)
{
  if (constrained == nullptr)
    return kInvalidArgument;
  int width = constrained->getWidth();
  int height = constrained->getHeight();
  ClampToLimits(width, height);
  constrained->right = constrained->left + width;
  constrained->bottom = constrained->top + height;
  return kResultTrue;
}

void VST3View::ClampToLimits(int& width, int& height) const
{
  const Config& config = mComponent.GetPlug().GetConfig();
  if (config.plugMinWidth > 0)
    width = std::max(width, config.plugMinWidth);
  if (config.plugMaxWidth > 0)
    width = std::min(width, config.plugMaxWidth);
  if (config.plugMinHeight > 0)
    height = std::max(height, config.plugMinHeight);
  if (config.plugMaxHeight > 0)
    height = std::min(height, config.plugMaxHeight);
  width = std::max(width, 1);
  height = std::max(height, 1);
}

void VST3View::ResizeEditor(int width, int height)
{
  Plugin& plug = mComponent.GetPlug();
  igraphics::IGraphics* ui = plug.GetUI();
  if (ui == nullptr)
    return;
  ui->Resize(width, height);
  if (igraphics::X11GLWindow* native = NativeWindowOf(plug))
    native->Resize(ui->Width(), ui->Height());
}

void VST3View::EditorResizedFromInside(int width, int height)
{
  rect = ViewRect(0, 0, width, height);
  if (mInHostResize || mAttaching || !isAttached() || plugFrame == nullptr)
    return;
  ViewRect request(0, 0, width, height);
  plugFrame->resizeView(this, &request);
}

void VST3View::Pump()
{
  igraphics::X11GLWindow* native = NativeWindowOf(mComponent.GetPlug());
  if (native == nullptr)
    return;
  Display* hostDisplay = glXGetCurrentDisplay();
  GLXDrawable hostDraw = glXGetCurrentDrawable();
  GLXDrawable hostRead = glXGetCurrentReadDrawable();
  GLXContext hostContext = glXGetCurrentContext();

  native->ProcessEvents();
  SetPumpPace(native->CanBeSeen());
  native->Timers().RunDue();

  if (hostContext != nullptr && hostDisplay != nullptr)
    glXMakeContextCurrent(hostDisplay, hostDraw, hostRead, hostContext);
}

void VST3View::SetPumpPace(bool viewable)
{
  if (viewable == mPumpFast || !mRunLoop)
    return;
  mPumpFast = viewable;
  // Registered again with the other interval (hosts let a timer be
  // unregistered from its own callback, as VSTGUI's one-shot timers do).
  mPumpTimer->Start(mRunLoop.get(), viewable ? kPumpIntervalMs : kHiddenPumpIntervalMs);
}

} // namespace iplug::vst3
