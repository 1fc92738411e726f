// The module's plug-in factory: the factory and class information, and the
// instances of the one class.
#pragma once

#include "framework/core/IPlugConfig.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>

namespace iplug::vst3 {

class VST3Factory final : public Steinberg::IPluginFactory3
{
public:
  // The module's factory with a new reference, made on first use.
  static VST3Factory* Acquire();

  // The context from setHostContext, or null.
  Steinberg::FUnknown* GetHostContext() const { return mHostContext; }

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPluginFactory, IPluginFactory2, IPluginFactory3
  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  Steinberg::int32 PLUGIN_API countClasses() override;
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid, void** obj) override;
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

  // The factory of this module while one exists, else null.
  static VST3Factory* Current();

private:
  VST3Factory() = default;
  ~VST3Factory();

  // The plug-in's configuration, read once from an instance made for it.
  const Config& GetConfig();

  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::FUnknown* mHostContext = nullptr;
  Config mConfig;
  bool mHaveConfig = false;
};

} // namespace iplug::vst3
