#pragma once

// The hooks through which the platform layer (window, GL back end, dialogs, resources) plugs into
// the device-independent graphics layer. mokan_graphics never links a window system: a platform
// library installs these functions once at start-up (main thread), and tests install fakes.

#include "framework/graphics/IGraphicsStructs.h"

#include <functional>
#include <memory>

namespace iplug::igraphics {

class IGraphicsBackend;

// One native window that shows an IGraphics. Created by the platform's window factory when the
// editor opens, destroyed when it closes. It feeds the IGraphics with input (IGraphics::OnMouseDown
// and friends), calls IGraphics::ProcessFrame from a 60 Hz timer with its GL context current, and
// calls IGraphics::Resize when the host or the window manager changes the window's size.
class IPlatformWindow
{
public:
  virtual ~IPlatformWindow() = default;

  // The drawing back end of this window; owned by the window, valid until it is destroyed.
  virtual IGraphicsBackend* GetBackend() = 0;

  // The native handle (X11 Window id as a pointer-sized value).
  virtual void* GetWindowHandle() = 0;

  virtual void SetMouseCursor(ECursor cursor) = 0;

  // Hides the pointer (and, with lock, keeps it in place so drags keep reporting motion);
  // showing it again puts it back where it was hidden.
  virtual void HideMouseCursor(bool hide, bool lock) = 0;

  // The user resized the editor from inside (corner handle): make the native window (or ask the
  // host to make the view) width x height. IGraphics has already laid out for the new size.
  virtual void RequestResize(int width, int height) = 0;

  // Text entry opened or closed: the window should take keyboard focus while it is open.
  virtual void SetTextEntryActive(bool /*active*/) {}
};

// An embedded resource (font, picture) found by file name.
struct IResourceData
{
  const void* data = nullptr;
  int size = 0;

  bool IsValid() const { return data != nullptr && size > 0; }
};

// Process-wide services, installed by the platform library (or by tests).
struct IGraphicsServices
{
  // Creates the native window for graphics inside the parent window (null parent: a top-level
  // window). Returns null on failure.
  std::function<std::unique_ptr<IPlatformWindow>(IGraphics& graphics, void* parentWindow)> makeWindow;

  // Finds a resource by file name ("Roboto-Regular.ttf", "logo.png") for graphics whose delegate
  // brings no lookup of its own (tests).
  std::function<IResourceData(const char* fileName)> locateResource;

  // File dialog. Runs the completion on the main thread with (file name, folder); an empty file
  // name means cancelled. ext is a space-separated extension list without dots.
  std::function<void(WDL_String& fileName, WDL_String& path, EFileAction action, const char* ext,
                     IFileDialogCompletionHandlerFunc completion)>
      promptForFile;

  // Opens a URL in the user's browser without waiting. True when it could be started.
  std::function<bool(const char* url)> openURL;
};

// The one services record of the process (main thread only).
IGraphicsServices& GetGraphicsServices();

} // namespace iplug::igraphics
