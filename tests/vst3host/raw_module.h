// A VST3 module opened the way a host opens it, without a host library:
// dlopen of the bundle's shared object, ModuleEntry, GetPluginFactory, and
// on close the factory's release, ModuleExit and dlclose.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <memory>
#include <string>

namespace vst3host {

// NAME.vst3/Contents/x86_64-linux/NAME.so of a bundle folder.
std::string BundleLibraryPath(const std::string& bundlePath);

class RawModule
{
public:
  // Null, with the reason in error, when the library, an entry point or the
  // factory is missing or ModuleEntry fails.
  static std::unique_ptr<RawModule> Open(const std::string& bundlePath, std::string& error);
  // Closes the module when Close was not called.
  ~RawModule();
  RawModule(const RawModule&) = delete;
  RawModule& operator=(const RawModule&) = delete;

  const std::string& LibraryPath() const { return mLibraryPath; }
  Steinberg::IPluginFactory* Factory() const { return mFactory; }
  void* Symbol(const char* name) const;

  // Releases the factory and calls ModuleExit. Returns what ModuleExit returned.
  bool Exit();
  // dlclose; afterwards the library is no longer mapped when nothing else holds it.
  void Unload();

private:
  RawModule() = default;

  std::string mLibraryPath;
  void* mHandle = nullptr;
  Steinberg::IPluginFactory* mFactory = nullptr;
  bool mExited = false;
};

// The number of threads of this process.
int CountThreads();

// Whether the library at path is mapped into this process.
bool IsLibraryLoaded(const std::string& path);

} // namespace vst3host
