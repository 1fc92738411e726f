/*
 * Hands each file dropped on the background to LoadDroppedFile, and does nothing when it holds no
 * plug-in.
 */
#include "editor/drop_background_control.h"

#include "editor/editor_actions.h"

DropBackgroundControl::DropBackgroundControl(const iplug::igraphics::IRECT& bounds, MOKAN* plug)
  : IControl(bounds, iplug::kNoParameter, nullptr), mPlug(plug)
{
}

void DropBackgroundControl::OnDrop(const char* path)
{
  if (mPlug != nullptr)
    mokan::LoadDroppedFile(*mPlug, path);
}
