/*
 * Implements the module's single reference-counted factory: Acquire creates it or adds a
 * reference, and the last release deletes it and clears gFactory. Every class query builds its
 * answer from a Config read once through a temporary plug-in instance. createInstance wraps a
 * fresh plug-in in a VST3Component and hands out the interface asked for.
 */
#include "framework/vst3/VST3Factory.h"

#include "framework/base/IPlugPlugin.h"
#include "framework/vst3/VST3ClassInfo.h"
#include "framework/vst3/VST3Component.h"

#include <memory>
#include <new>

namespace iplug::vst3 {

using namespace Steinberg;

namespace {

VST3Factory* gFactory = nullptr;

} // namespace

VST3Factory* VST3Factory::Acquire()
{
  // The first Acquire returns the new object with its initial count of 1 as the caller's
  // reference; later calls add one.
  if (gFactory != nullptr)
    gFactory->addRef();
  else
    gFactory = new VST3Factory();
  return gFactory;
}

VST3Factory* VST3Factory::Current()
{
  return gFactory;
}

VST3Factory::~VST3Factory()
{
  if (mHostContext != nullptr)
    mHostContext->release();
  // Clearing the global here means Current never returns a deleted factory.
  if (gFactory == this)
    gFactory = nullptr;
}

tresult PLUGIN_API VST3Factory::queryInterface(const TUID iid, void** obj)
{
  // All four IDs yield the same IPluginFactory3 pointer; QUERY_INTERFACE adds a reference and
  // returns on a match.
  QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory3)
  QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory3)
  QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory3)
  QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API VST3Factory::addRef()
{
  return ++mRefCount;
}

uint32 PLUGIN_API VST3Factory::release()
{
  const uint32 count = --mRefCount;
  if (count == 0)
    delete this;
  return count;
}

const Config& VST3Factory::GetConfig()
{
  if (!mHaveConfig)
  {
    // The configuration comes from a temporary instance destroyed at the end of this block;
    // mHaveConfig limits this to the first call.
    std::unique_ptr<Plugin> plug(MakePlug(InstanceInfo{}));
    mConfig = plug->GetConfig();
    mHaveConfig = true;
  }
  return mConfig;
}

tresult PLUGIN_API VST3Factory::getFactoryInfo(PFactoryInfo* info)
{
  if (info == nullptr)
    return kInvalidArgument;
  *info = MakeFactoryInfo(GetConfig());
  return kResultOk;
}

int32 PLUGIN_API VST3Factory::countClasses()
{
  return 1;
}

tresult PLUGIN_API VST3Factory::getClassInfo(int32 index, PClassInfo* info)
{
  if (info == nullptr || index != 0)
    return kInvalidArgument;
  *info = MakeClassInfo(GetConfig());
  return kResultOk;
}

tresult PLUGIN_API VST3Factory::getClassInfo2(int32 index, PClassInfo2* info)
{
  if (info == nullptr || index != 0)
    return kInvalidArgument;
  *info = MakeClassInfo2(GetConfig());
  return kResultOk;
}

tresult PLUGIN_API VST3Factory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  if (info == nullptr || index != 0)
    return kInvalidArgument;
  *info = MakeClassInfoW(GetConfig());
  return kResultOk;
}

tresult PLUGIN_API VST3Factory::createInstance(FIDString cid, FIDString iid, void** obj)
{
  if (obj == nullptr)
    return kInvalidArgument;
  *obj = nullptr;
  // A request for any class ID other than the one derived from the Config fails before any
  // instance is built.
  if (cid == nullptr || iid == nullptr || FUID::fromTUID(reinterpret_cast<const char*>(cid)) != MakeClassID(GetConfig()))
    return kInvalidArgument;
  // Exceptions are turned into result codes here, so none crosses the host's C interface.
  try
  {
    std::unique_ptr<Plugin> plug(MakePlug(InstanceInfo{}));
    auto* component = new VST3Component(std::move(plug));
    const tresult result = component->queryInterface(reinterpret_cast<const char*>(iid), obj);
    component->release(); // the caller holds the reference queryInterface added
    return result;
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
  catch (...)
  {
    return kInternalError;
  }
}

tresult PLUGIN_API VST3Factory::setHostContext(FUnknown* context)
{
  // Adding the new reference before releasing the old one keeps a context that is passed twice
  // alive.
  if (context != nullptr)
    context->addRef();
  if (mHostContext != nullptr)
    mHostContext->release();
  mHostContext = context;
  return kResultOk;
}

FUnknown* GetFactoryHostContext()
{
  VST3Factory* factory = VST3Factory::Current();
  return factory ? factory->GetHostContext() : nullptr;
}

} // namespace iplug::vst3
