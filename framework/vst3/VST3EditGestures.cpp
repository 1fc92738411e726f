/*
 * Forwards edit notifications to mHost while counting open gestures per parameter in
 * mGestureDepth, so the host sees one beginEdit and one endEdit per outermost gesture, and a lone
 * PerformEdit gets a pair of its own.
 */
#include "framework/vst3/VST3EditGestures.h"

#include <cstddef>

namespace iplug::vst3 {

VST3EditGestures::VST3EditGestures(IHostLink& host, int nParams)
  : mHost(host), mGestureDepth(static_cast<std::size_t>(nParams), 0)
{
}

void VST3EditGestures::BeginEdit(int paramIdx)
{
  // Only the step from 0 to 1 reaches the host, so two nested BeginEdit calls send one beginEdit;
  // an index outside 0..nParams-1 throws std::out_of_range from at().
  if (mGestureDepth.at(static_cast<std::size_t>(paramIdx))++ == 0)
    mHost.BeginEdit(paramIdx);
}

void VST3EditGestures::PerformEdit(int paramIdx, double normalizedValue)
{
  const bool lone = mGestureDepth.at(static_cast<std::size_t>(paramIdx)) == 0;
  if (lone)
    mHost.BeginEdit(paramIdx);
  mHost.PerformEdit(paramIdx, normalizedValue);
  if (lone)
    mHost.EndEdit(paramIdx);
}

void VST3EditGestures::EndEdit(int paramIdx)
{
  int& depth = mGestureDepth.at(static_cast<std::size_t>(paramIdx));
  if (depth == 0)
    return; // an end without a begin: nothing is open
  if (--depth == 0)
    mHost.EndEdit(paramIdx);
}

void VST3EditGestures::EditorResized(int width, int height) { mHost.EditorResized(width, height); }

} // namespace iplug::vst3
