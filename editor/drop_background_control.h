// The invisible control behind the whole editor that takes the files dropped
// where no control in front of it takes them, and loads them by the drop
// rule (see editor_actions.h).
#pragma once

#include "framework/graphics/IControl.h"

class MOKAN;

class DropBackgroundControl : public iplug::igraphics::IControl
{
public:
  DropBackgroundControl(const iplug::igraphics::IRECT& bounds, MOKAN* plug);
  ~DropBackgroundControl() override = default;

  void OnDrop(const char* path) override;
  bool AcceptsDrops() const override { return mPlug != nullptr; }
  void Draw(iplug::igraphics::IGraphics& g) override {}

private:
  MOKAN* mPlug; // not owned; outlives every editor
};
