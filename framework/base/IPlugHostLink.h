// What a plug-in tells the host that runs it, installed on the plug-in object
// by that host (the VST3 wrapper, or a test's headless host); the standalone
// application has no plug-in host and installs none.
#pragma once

namespace iplug {

class IHostLink
{
public:
  virtual ~IHostLink() = default;

  // The editor's edits of parameter paramIdx, as the plug-in sends them:
  // a gesture's begin and end, and each value (normalised) in between.
  // Main thread.
  virtual void BeginEdit(int paramIdx) = 0;
  virtual void PerformEdit(int paramIdx, double normalizedValue) = 0;
  virtual void EndEdit(int paramIdx) = 0;

  // The editor changed its size from inside (its corner handle). Main thread.
  virtual void EditorResized(int width, int height) = 0;
};

} // namespace iplug
