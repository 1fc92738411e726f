// What the plug-in base needs from the VST3 object that hosts it: the edit
// notifications of the component handler and the view's resize request.
#pragma once

namespace iplug {

class IVST3HostLink
{
public:
  virtual ~IVST3HostLink() = default;

  // IComponentHandler::beginEdit / performEdit / endEdit for parameter paramIdx.
  virtual void BeginEdit(int paramIdx) = 0;
  virtual void PerformEdit(int paramIdx, double normalizedValue) = 0;
  virtual void EndEdit(int paramIdx) = 0;

  // The editor changed its size from inside (its corner handle).
  virtual void EditorResized(int width, int height) = 0;
};

} // namespace iplug
