// The plug-in base of the VST3 build. The VST3 component that owns the
// plug-in object drives it (processing, parameters, state, idle, editor);
// this base passes the editor's parameter edits to the host as gestures and
// its size changes to the host's frame.
#pragma once

#include "framework/base/IPlugAPIBase.h"
#include "framework/vst3/VST3HostLink.h"

#include <vector>

namespace iplug {

class IPlugVST3 : public IPlugAPIBase
{
public:
  IPlugVST3(const InstanceInfo& info, const Config& config);
  ~IPlugVST3() override;

  // Connects the base to the component that owns it; null disconnects.
  // Main thread.
  void SetHostLink(IVST3HostLink* link) { mHostLink = link; }

  // The editor's size changed; when the change came from inside the editor
  // the host is asked to follow.
  void OnEditorResized(int width, int height) override;

  // The editor's size as the host should see it: the open editor's, else
  // the size it closed at, else the configured one.
  void GetEditorSize(int& width, int& height) const;

protected:
  // A host must see every edit inside a gesture: an edit outside a begin and
  // end pair is sent as begin, edit, end.
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  IVST3HostLink* mHostLink = nullptr;
  // Open gestures per parameter (main thread).
  std::vector<int> mGestureDepth;
};

} // namespace iplug
