// The host link between the plug-in and its VST3 component, keeping the
// protocol's rule for edits: a host must see every performEdit inside a
// beginEdit/endEdit pair. A lone edit is sent as begin, edit, end; nested
// gestures of one parameter open and close once; an end without a begin
// sends nothing. Editor resizes pass through. Main thread.
#pragma once

#include "framework/base/IPlugHostLink.h"

#include <vector>

namespace iplug::vst3 {

class VST3EditGestures final : public IHostLink
{
public:
  // Passes the edits, in gestures, to host; nParams parameters.
  VST3EditGestures(IHostLink& host, int nParams);

  void BeginEdit(int paramIdx) override;
  void PerformEdit(int paramIdx, double normalizedValue) override;
  void EndEdit(int paramIdx) override;
  void EditorResized(int width, int height) override;

private:
  IHostLink& mHost;
  // Open gestures per parameter.
  std::vector<int> mGestureDepth;
};

} // namespace iplug::vst3
