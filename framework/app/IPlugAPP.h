// The plug-in base of the standalone application. The application's host (IPlugAPPHost) owns the
// plug-in object and drives it: processing from the audio device (or the silent driver), MIDI
// from the MIDI input, the idle timer and the editor in the main window. There is no plug-in host
// to inform of parameter changes, so those calls do nothing.
#pragma once

#include "framework/base/IPlugAPIBase.h"

namespace iplug {

class IPlugAPPHost;

class IPlugAPP : public IPlugAPIBase
{
public:
  IPlugAPP(const InstanceInfo& info, const Config& config);

  // The host that made this plug-in (from the InstanceInfo), or null.
  IPlugAPPHost* GetAppHost() const { return mHost; }

private:
  IPlugAPPHost* mHost;
};

} // namespace iplug
