// The base every plug-in API builds on: parameters and editor (through the
// graphics editor delegate), identity and state, processing, the parameter
// paths between editor, host and plug-in, and the idle hook.
#pragma once

#include "framework/core/IPlugConfig.h"
#include "framework/core/IPlugConstants.h"
#include "framework/core/IPlugPluginBase.h"
#include "framework/core/IPlugProcessor.h"
#include "framework/graphics/IGEditorDelegate.h"

namespace iplug {

class IPlugAPIBase : public igraphics::IGEditorDelegate, public IPluginBase, public IPlugProcessor
{
public:
  explicit IPlugAPIBase(const Config& config);
  ~IPlugAPIBase() override;

  // Called after a parameter value was stored: from the editor (main thread,
  // kUI, offset -1), from the host (in a plug-in inside processing, on the
  // audio thread) and from a preset recall. Not called by IParam::Set nor by
  // SendParameterValueFromDelegate. The default calls the one-argument form.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1)
  {
    OnParamChange(paramIdx);
  }
  virtual void OnParamChange(int paramIdx) {}

  // Main thread, every kIdleTimerMs, with or without an editor.
  virtual void OnIdle() {}

  // Whether the editor accepts a size the host proposes; by default only 0 x 0.
  virtual bool OnHostRequestingSupportedViewConfiguration(int width, int height) { return width + height == 0; }
  // The editor's window goes by the plug-in's name.
  std::string GetWindowTitle() const override { return GetPluginName(); }

  // Whether the plug-in shows its own About box; otherwise the host shows one.
  virtual bool OnHostRequestingAboutBox() { return false; }

  // The editor changed a parameter: store it, inform the host, then
  // OnParamChange(idx, kUI, -1), all on the calling (main) thread.
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

  // Driven by the idle timer of the API or host every kIdleTimerMs on the
  // main thread. Runs OnIdle, never re-entering it.
  void OnTimer();

protected:
  // What an API does to tell its host about an editor change; nothing by default.
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) {}
  virtual void BeginInformHostOfParamChange(int paramIdx) {}
  virtual void EndInformHostOfParamChange(int paramIdx) {}

private:
  bool mInIdle = false;
};

} // namespace iplug
