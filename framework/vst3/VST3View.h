// The editor of a VST3 instance on Linux: the plug-in's editor window as a
// child of the host's window ("X11EmbedWindowID"). The window's X events and
// timers (drawing at the editor's frame rate) run on the host's run loop,
// which the host's plug frame provides. While the window cannot be seen (a
// host hides its window without removing the view) nothing is drawn and the
// view looks at the window only rarely; its X events still arrive at once
// through the connection's watch, and show it again. The idle tick, on its
// own timer, goes on either way.
#pragma once

#include "framework/vst3/VST3RunLoop.h"

#include "public.sdk/source/common/pluginview.h"

namespace iplug::vst3 {

class VST3Component;

class VST3View final : public Steinberg::CPluginView
{
public:
  explicit VST3View(VST3Component& component);
  ~VST3View() override;

  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API canResize() override;
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // The editor resized itself (its corner handle): ask the host's frame to
  // give the view that size.
  void EditorResizedFromInside(int width, int height);

private:
  // Handles the editor window's pending X events and runs its due timers,
  // leaving the host's current GL context as it found it.
  void Pump();
  // Looks at the window at the editor's pace while it can be seen, rarely
  // while it cannot.
  void SetPumpPace(bool viewable);
  void ClampToLimits(int& width, int& height) const;
  void ResizeEditor(int width, int height);

  VST3Component& mComponent; // referenced for the view's life
  Steinberg::IPtr<RunLoopTimer> mPumpTimer;
  Steinberg::IPtr<RunLoopFdWatch> mEventWatch;
  Steinberg::IPtr<IRunLoop> mRunLoop; // the frame's, while attached
  bool mPumpFast = false;
  bool mInHostResize = false;
  bool mAttaching = false;
};

} // namespace iplug::vst3
