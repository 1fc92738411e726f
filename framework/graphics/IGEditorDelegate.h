#pragma once

// The editor delegate of a plug-in with an IGraphics user interface. It holds the graphics
// factory and the layout function that the plug-in installs, creates the IGraphics (and, through
// the platform's window factory, its native window) when the editor opens, and destroys both when
// it closes.

#include "framework/core/IPlugEditorDelegate.h"
#include "framework/graphics/IGraphicsBackend.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/graphics/IGraphicsStructs.h"

#include <functional>
#include <memory>
#include <string>

namespace iplug::igraphics {

class IGraphics;
class IGraphicsBackend;

class IGEditorDelegate : public iplug::IEditorDelegate
{
public:
  using iplug::IEditorDelegate::IEditorDelegate;
  ~IGEditorDelegate() override;

  IGEditorDelegate(const IGEditorDelegate&) = delete;
  IGEditorDelegate& operator=(const IGEditorDelegate&) = delete;

  // Installed by the plug-in's constructor. The factory typically returns
  // MakeGraphics(*this, width, height, fps, scale); the layout function runs once after creation
  // and again on every resize when the graphics asks for layout on resize.
  std::function<IGraphics*()> mMakeGraphicsFunc;
  std::function<void(IGraphics* pGraphics)> mLayoutFunc;
  // Finds the editor's resources (fonts, pictures) by file name; installed by the plug-in with the
  // factory. Without one the graphics services' lookup is asked.
  std::function<IResourceData(const char* fileName)> mLocateResourceFunc;

  // Opens the editor inside a native parent window (null: a top-level window) and returns the
  // native handle of the editor's window, or null when no window could be made. Calling it while
  // the editor is open closes the old one first.
  void* OpenWindow(void* pParent);

  // Builds the graphics and runs the layout without a native window, for off-screen use and
  // tests. Returns the graphics, or null when there is no factory.
  IGraphics* OpenHeadless(std::unique_ptr<IGraphicsBackend> backend = nullptr);

  void CloseWindow();

  // The open editor's graphics, or null when no editor is open.
  IGraphics* GetUI() const { return mGraphics.get(); }

  // Sets every control bound to the parameter and redraws it without running its action, then
  // calls OnParamChangeUI. Does not store the parameter and does not inform the host.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;

  // Shows every parameter's current value in the controls bound to it (after opening, after a
  // restore).
  void UpdateAllControlsFromParams();

  // The name the editor's window goes by: its title (and class) as a top-level window and the
  // prefix of its error messages. A plug-in's is its name.
  virtual std::string GetWindowTitle() const { return {}; }

  // Called by IGraphics after its size changed (corner handle, host, window manager).
  virtual void OnEditorResized(int /*width*/, int /*height*/) {}

  // The size the editor had when it last closed (0 before the first close).
  int GetLastWidth() const { return mLastWidth; }
  int GetLastHeight() const { return mLastHeight; }

private:
  IGraphics* CreateGraphicsAndLayout();
  void FinishOpening();

  std::unique_ptr<IGraphics> mGraphics;
  int mLastWidth = 0;
  int mLastHeight = 0;
};

} // namespace iplug::igraphics
