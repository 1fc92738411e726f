// The plug-in base a product class derives from, the same for every
// deliverable: what differs per host API is supplied at run time by the host
// that owns the object, through the host link it installs.
#pragma once

#include "framework/base/IPlugAPIBase.h"
#include "framework/base/IPlugHostLink.h"
#include "framework/core/IPlugConfig.h"

namespace iplug {

class Plugin : public IPlugAPIBase
{
public:
  Plugin(const InstanceInfo& info, const Config& config);

  // The link to the host that runs this plug-in; null (the default) tells
  // no one. The host installs it after making the plug-in and removes it
  // before destroying it. Main thread.
  void SetHostLink(IHostLink* link) { mHostLink = link; }
  IHostLink* GetHostLink() const { return mHostLink; }

  // The editor's size changed; when the change came from inside the editor
  // the host is asked to follow.
  void OnEditorResized(int width, int height) override;

  // The editor's size as a host should see it: the open editor's, else the
  // size it closed at, else the configured one.
  void GetEditorSize(int& width, int& height) const;

protected:
  // The editor's edits go to the host link as the plug-in sends them.
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  IHostLink* mHostLink = nullptr;
};

// The framework's factory: makes the one plug-in object of an instance (or
// of an application run). Defined by the product.
Plugin* MakePlug(const InstanceInfo& info);

} // namespace iplug
