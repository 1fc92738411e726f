/*
 * Opens a Linux VST3 bundle by hand: it derives the shared object's path, dlopens it, resolves the
 * three exports, calls ModuleEntry with the handle and takes the factory. Teardown is Exit
 * (factory release, then ModuleExit) followed by Unload (dlclose), and the destructor does both;
 * mExited keeps ModuleExit to at most one call. CountThreads and IsLibraryLoaded let tests see
 * what a module leaves behind.
 */
#include "raw_module.h"

#include <dirent.h>
#include <dlfcn.h>

namespace vst3host {

std::string BundleLibraryPath(const std::string& bundlePath)
{
  std::string bundle = bundlePath;
  // Trailing slashes are dropped but a lone "/" is kept, for example "/a/Foo.vst3/" becomes
  // "/a/Foo.vst3".
  while (bundle.size() > 1 && bundle.back() == '/')
    bundle.pop_back();
  const size_t slash = bundle.find_last_of('/');
  std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  const std::string extension = ".vst3";
  // The extension is stripped only from a longer name: "/a/Foo.vst3" gives
  // "/a/Foo.vst3/Contents/x86_64-linux/Foo.so", and a name without it is used as is.
  if (name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
    name.resize(name.size() - extension.size());
  return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

std::unique_ptr<RawModule> RawModule::Open(const std::string& bundlePath, std::string& error)
{
  std::unique_ptr<RawModule> module(new RawModule());
  module->mLibraryPath = BundleLibraryPath(bundlePath);
  // RTLD_NOW resolves every symbol here, so an unresolved one fails this call rather than a later
  // one.
  module->mHandle = dlopen(module->mLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module->mHandle == nullptr)
  {
    const char* reason = dlerror();
    error = "dlopen failed: " + std::string(reason ? reason : "unknown");
    return nullptr;
  }
  using EntryFunc = bool (*)(void*);
  using FactoryFunc = Steinberg::IPluginFactory* (*)();
  auto entry = reinterpret_cast<EntryFunc>(module->Symbol("ModuleEntry"));
  auto getFactory = reinterpret_cast<FactoryFunc>(module->Symbol("GetPluginFactory"));
  if (entry == nullptr || getFactory == nullptr || module->Symbol("ModuleExit") == nullptr)
  {
    error = "an entry point is missing (ModuleEntry, ModuleExit, GetPluginFactory)";
    // ModuleEntry never ran, so the destructor must not call ModuleExit; it still dlcloses the
    // handle.
    module->mExited = true;
    return nullptr;
  }
  if (!entry(module->mHandle))
  {
    error = "ModuleEntry returned false";
    module->mExited = true;
    return nullptr;
  }
  module->mFactory = getFactory();
  if (module->mFactory == nullptr)
  {
    error = "GetPluginFactory returned null";
    // ModuleEntry ran, so mExited stays false and the destructor calls ModuleExit.
    return nullptr;
  }
  return module;
}

RawModule::~RawModule()
{
  Exit();
  Unload();
}

void* RawModule::Symbol(const char* name) const
{
  return mHandle ? dlsym(mHandle, name) : nullptr;
}

bool RawModule::Exit()
{
  // A repeated call reports success without calling ModuleExit again.
  if (mExited)
    return true;
  mExited = true;
  if (mFactory != nullptr)
  {
    mFactory->release();
    mFactory = nullptr;
  }
  using ExitFunc = bool (*)();
  auto exitFunc = reinterpret_cast<ExitFunc>(Symbol("ModuleExit"));
  return exitFunc != nullptr && exitFunc();
}

void RawModule::Unload()
{
  if (mHandle != nullptr)
  {
    // Cleared so the destructor's Unload after an explicit one does nothing.
    dlclose(mHandle);
    mHandle = nullptr;
  }
}

int CountThreads()
{
  int count = 0;
  // Each entry other than "." and ".." is one thread; 0 when the folder cannot be opened.
  if (DIR* dir = opendir("/proc/self/task"))
  {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.')
        ++count;
    closedir(dir);
  }
  return count;
}

bool IsLibraryLoaded(const std::string& path)
{
  // RTLD_NOLOAD gives a handle only for a library already mapped, and that handle adds a
  // reference, which dlclose gives back.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr)
    return false;
  dlclose(handle);
  return true;
}

} // namespace vst3host
