/*
 * Connects an IGraphics to one X11GLWindow. Create builds the window from the graphics' size,
 * limits and title, sets up a NanoVG back end on its GL context and adds the result to a
 * process-wide list of open windows. As the window's listener, it forwards X input to the graphics
 * and records which window last had input, so DialogOwner can pick a parent for dialogs. A
 * repeating timer draws at the graphics' frame rate while the window can be seen, and only looks
 * after file dialogs while it cannot; OnWindowViewableChanged swaps one timer for the other.
 */
#include "framework/platform/X11PlatformWindow.h"

#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/platform/ChildProcess.h"
#include "framework/platform/X11GLWindow.h"

#include <algorithm>
#include <chrono>

namespace iplug::igraphics {
namespace {

// Every open editor window of the process (main thread only), oldest first, and the one the user
// last gave input to.
std::vector<X11PlatformWindow*>& OpenWindows()
{
  static std::vector<X11PlatformWindow*> windows;
  return windows;
}
X11PlatformWindow* gLastActive = nullptr;

} // namespace

std::unique_ptr<X11PlatformWindow> X11PlatformWindow::Create(IGraphics& graphics, unsigned long parent,
                                                             std::string* error)
{
  std::unique_ptr<X11PlatformWindow> platformWindow(new X11PlatformWindow(graphics));

  WindowOptions options;
  options.width = graphics.Width();
  options.height = graphics.Height();
  options.parent = parent;
  options.title = graphics.GetDelegate()->GetWindowTitle();
  options.minWidth = graphics.GetMinWidth();
  options.minHeight = graphics.GetMinHeight();
  options.maxWidth = graphics.GetMaxWidth();
  options.maxHeight = graphics.GetMaxHeight();
  // The half-built object is already the listener here. On any failure below it is destroyed
  // before joining the open-window list, which happens only at the end.
  platformWindow->mWindow = X11GLWindow::Create(options, *platformWindow, error);
  if (!platformWindow->mWindow)
    return nullptr;

  X11GLWindow* window = platformWindow->mWindow.get();
  // The lambdas hold a raw pointer to the GL window; it stays valid because the destructor resets
  // the back end before the window.
  platformWindow->mBackend = std::make_unique<NanoVGBackend>([window] { return window->MakeCurrent(); },
                                                             [window](int& width, int& height) {
                                                               width = window->Width();
                                                               height = window->Height();
                                                             });
  if (!platformWindow->mBackend->IsValid())
  {
    if (error)
      *error = "cannot set up NanoVG on the OpenGL context";
    return nullptr;
  }

  // Example: 60 FPS gives 1000 / 60 = 16 ms. An FPS of 0 or less is treated as 1 (1000 ms), and
  // above 1000 FPS the interval is clamped to 1 ms instead of 0.
  const int fps = std::max(1, graphics.FPS());
  platformWindow->mFrameInterval = std::chrono::milliseconds(std::max(1, 1000 / fps));
  // The first timer follows the window's state at creation; later changes arrive through
  // OnWindowViewableChanged.
  platformWindow->StartTimerFor(window->CanBeSeen());
  OpenWindows().push_back(platformWindow.get());
  return platformWindow;
}

X11PlatformWindow::X11PlatformWindow(IGraphics& graphics) : mGraphics(graphics) {}

X11PlatformWindow::~X11PlatformWindow()
{
  // Dialogs still open end with their window; their completions are not run.
  mDialogs.clear();
  auto& windows = OpenWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  if (gLastActive == this)
    gLastActive = nullptr;
  // The back end's GL objects go before the context they live in.
  mBackend.reset();
  mWindow.reset();
}

X11PlatformWindow* X11PlatformWindow::Of(const IGraphics& graphics)
{
  return dynamic_cast<X11PlatformWindow*>(graphics.GetPlatformWindow());
}

X11PlatformWindow* X11PlatformWindow::DialogOwner()
{
  // Returns the window that last got a click, wheel, key or drop, otherwise the newest open
  // window, otherwise null.
  if (gLastActive)
    return gLastActive;
  const auto& windows = OpenWindows();
  return windows.empty() ? nullptr : windows.back();
}

void* X11PlatformWindow::GetWindowHandle()
{
  // The X window id is widened to a pointer-sized integer before it becomes a void pointer.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(mWindow->GetWindow()));
}

void X11PlatformWindow::SetMouseCursor(ECursor cursor) { mWindow->SetCursor(cursor); }

void X11PlatformWindow::HideMouseCursor(bool hide, bool lock) { mWindow->HideCursor(hide, lock); }

void X11PlatformWindow::RequestResize(int width, int height) { mWindow->Resize(width, height); }

void X11PlatformWindow::SetTextEntryActive(bool active)
{
  // Deactivating does nothing, so the focus stays where it is.
  if (active)
    mWindow->TakeKeyboardFocus();
}

std::vector<std::uint8_t> X11PlatformWindow::CaptureFrame()
{
  mWindow->MakeCurrent();
  mGraphics.Draw();
  // Pixels are read before SwapBuffers, so they come from the frame just drawn.
  std::vector<std::uint8_t> pixels = mBackend->ReadPixels(0, 0, mWindow->Width(), mWindow->Height());
  mWindow->SwapBuffers();
  return pixels;
}

void X11PlatformWindow::StartFileDialog(FileDialogRequest request, std::function<void(const std::string&)> done)
{
  // Dialogs are parented to the top-level window, which for an embedded view is the host's.
  request.parentWindow = mWindow->TopLevelWindow();
  auto dialog = std::make_unique<ZenityFileDialog>(std::move(request), std::move(done));
  // A dialog that cannot start has already reported "cancelled".
  if (dialog->Start())
    mDialogs.push_back(std::move(dialog));
}

void X11PlatformWindow::PollDialogs()
{
  // A completion may open another dialog, so finished ones are taken out before they report.
  for (std::size_t i = 0; i < mDialogs.size();)
  {
    // i advances only when nothing was erased, so the element that moves into slot i is not
    // skipped.
    if (mDialogs[i]->Poll())
      mDialogs.erase(mDialogs.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  // This runs on every poll, whether the window is drawn or hidden.
  ReapDetachedChildren();
}

void X11PlatformWindow::StartTimerFor(bool viewable)
{
  // How often open file dialogs are looked after while nothing is drawn.
  constexpr std::chrono::milliseconds kHiddenInterval{100};
  // A value of 0 means no timer. Removing the old timer first keeps at most one timer per window.
  if (mFrameTimer != 0)
    mWindow->Timers().RemoveTimer(mFrameTimer);
  if (viewable)
    mFrameTimer = mWindow->Timers().AddTimer(mFrameInterval, [this] { OnFrameTimer(); });
  else
    mFrameTimer = mWindow->Timers().AddTimer(kHiddenInterval, [this] { PollDialogs(); });
}

void X11PlatformWindow::OnWindowViewableChanged(bool viewable)
{
  StartTimerFor(viewable);
  // Nothing drawn while hidden is on the screen: everything is drawn anew.
  if (viewable)
    mGraphics.SetAllControlsDirty();
}

void X11PlatformWindow::OnFrameTimer()
{
  PollDialogs();
  // Dialogs are still polled when the context cannot be made current, but nothing is drawn then. A
  // frame is shown only when ProcessFrame returns true.
  if (!mWindow->MakeCurrent())
    return;
  if (mGraphics.ProcessFrame())
    mWindow->SwapBuffers();
}

void X11PlatformWindow::OnWindowMouseDown(float x, float y, const IMouseMod& mod)
{
  // Clicks, wheel, keys and drops mark this window as last active; plain moves and the pointer
  // leaving do not.
  gLastActive = this;
  mGraphics.OnMouseDown(x, y, mod);
}

void X11PlatformWindow::OnWindowMouseUp(float x, float y, const IMouseMod& mod)
{
  gLastActive = this;
  mGraphics.OnMouseUp(x, y, mod);
}

// Drags are forwarded as plain moves, and the deltas the window reports are ignored.
void X11PlatformWindow::OnWindowMouseDrag(float x, float y, float, float, const IMouseMod& mod)
{
  mGraphics.OnMouseMove(x, y, mod);
}

void X11PlatformWindow::OnWindowMouseOver(float x, float y, const IMouseMod& mod) { mGraphics.OnMouseMove(x, y, mod); }

void X11PlatformWindow::OnWindowMouseOut() { mGraphics.OnMouseOut(); }

void X11PlatformWindow::OnWindowMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  gLastActive = this;
  mGraphics.OnMouseWheel(x, y, mod, d);
}

bool X11PlatformWindow::OnWindowKeyDown(float, float, const IKeyPress& key)
{
  gLastActive = this;
  return mGraphics.OnKeyDown(key);
}

bool X11PlatformWindow::OnWindowCanDrop(float x, float y) { return mGraphics.CanDrop(x, y); }

void X11PlatformWindow::OnWindowDrop(const char* path, float x, float y)
{
  gLastActive = this;
  mGraphics.OnDrop(path, x, y);
}

void X11PlatformWindow::OnWindowResized(int width, int height) { mGraphics.Resize(width, height); }

void X11PlatformWindow::OnWindowExposed() { mGraphics.SetAllControlsDirty(); }

void X11PlatformWindow::OnWindowFocusLost() { mGraphics.OnFocusLost(); }

} // namespace iplug::igraphics
