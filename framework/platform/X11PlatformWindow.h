#pragma once
// The native window of an open editor on Linux: an X11GLWindow with a NanoVG back end, feeding an
// IGraphics with input and drawing it from a frame timer, which runs only while the window can be
// seen (not while it, or a host window it lies in, is unmapped). File dialogs opened from the
// editor run as helper programs owned by this window; closing the window ends them.

#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/platform/IWindowListener.h"
#include "framework/platform/NanoVGBackend.h"
#include "framework/platform/TimerQueue.h"
#include "framework/platform/ZenityFileDialog.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iplug::igraphics {

class IGraphics;
class X11GLWindow;

class X11PlatformWindow final : public IPlatformWindow, private IWindowListener
{
public:
  // Opens a window of the graphics' size inside parent (an X Window id; 0 for a top-level window).
  // Returns null, with the reason in *error, when the window or its GL drawing cannot be made.
  // (This header keeps Xlib out: its macros None, Status and Bool clash with other code.)
  static std::unique_ptr<X11PlatformWindow> Create(IGraphics& graphics, unsigned long parent,
                                                   std::string* error = nullptr);
  ~X11PlatformWindow() override;

  // The X11PlatformWindow of a graphics, or null when it has none or another kind.
  static X11PlatformWindow* Of(const IGraphics& graphics);

  X11GLWindow& GetNativeWindow() { return *mWindow; }
  NanoVGBackend& GetNanoVGBackend() { return *mBackend; }

  // Draws the whole editor now and returns its pixels (rows from the top, R G B A), then shows
  // the frame. For window pictures and tests.
  std::vector<std::uint8_t> CaptureFrame();

  // Runs a file dialog owned by this window; done gets the chosen path or "" when cancelled.
  void StartFileDialog(FileDialogRequest request, std::function<void(const std::string&)> done);
  int NOpenFileDialogs() const { return static_cast<int>(mDialogs.size()); }

  // The window that file dialogs opened now belong to: the one handling an input event, else
  // the newest open window. Null when no editor window is open.
  static X11PlatformWindow* DialogOwner();

  // IPlatformWindow
  IGraphicsBackend* GetBackend() override { return mBackend.get(); }
  void* GetWindowHandle() override;
  void SetMouseCursor(ECursor cursor) override;
  void HideMouseCursor(bool hide, bool lock) override;
  void RequestResize(int width, int height) override;
  void SetTextEntryActive(bool active) override;

private:
  X11PlatformWindow(IGraphics& graphics);
  void OnFrameTimer();
  void PollDialogs();
  // The frame timer while the window can be seen; while it cannot, a slow
  // timer that only looks after open file dialogs.
  void StartTimerFor(bool viewable);

  // IWindowListener
  void OnWindowMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnWindowMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnWindowMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnWindowMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnWindowMouseOut() override;
  void OnWindowMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  bool OnWindowKeyDown(float x, float y, const IKeyPress& key) override;
  bool OnWindowCanDrop(float x, float y) override;
  void OnWindowDrop(const char* path, float x, float y) override;
  void OnWindowResized(int width, int height) override;
  void OnWindowExposed() override;
  void OnWindowViewableChanged(bool viewable) override;
  void OnWindowFocusLost() override;

  IGraphics& mGraphics;
  std::unique_ptr<X11GLWindow> mWindow;
  std::unique_ptr<NanoVGBackend> mBackend;
  std::vector<std::unique_ptr<ZenityFileDialog>> mDialogs;
  TimerQueue::TimerId mFrameTimer = 0; // the frame timer, or the slow one while hidden
  std::chrono::milliseconds mFrameInterval{16};
};

} // namespace iplug::igraphics
