// The plug-in's identity and its state: the configuration it was made with
// and the state-chunk operations over the parameters. The parameters live
// in the editor delegate that this base is given.
#pragma once

#include "framework/core/IPlugByteChunk.h"
#include "framework/core/IPlugConfig.h"
#include "framework/core/IPlugEditorDelegate.h"
#include "framework/core/WDL_String.h"

namespace iplug {

class IPluginBase
{
public:
  // params must outlive this object; it is only used after construction.
  IPluginBase(const Config& config, IEditorDelegate& params);
  virtual ~IPluginBase() = default;
  IPluginBase(const IPluginBase&) = delete;
  IPluginBase& operator=(const IPluginBase&) = delete;

  const Config& GetConfig() const { return mConfig; }
  const char* GetPluginName() const { return mConfig.pluginName.c_str(); }
  const char* GetProductName() const { return mConfig.productName.c_str(); }
  const char* GetMfrName() const { return mConfig.mfrName.c_str(); }
  int GetPluginVersion() const { return mConfig.vendorVersion; }
  // "major.minor.patch".
  void GetPluginVersionStr(WDL_String& version) const;
  int GetUniqueID() const { return mConfig.uniqueID; }
  int GetMfrID() const { return mConfig.mfrID; }
  int NPresets() const { return mConfig.nPresets; }
  int GetPluginType() const { return mConfig.plugType; }
  bool IsInstrument() const { return mConfig.plugType == kInstrument; }
  bool DoesMIDIIn() const { return mConfig.plugDoesMidiIn; }
  bool DoesMIDIOut() const { return mConfig.plugDoesMidiOut; }
  bool DoesMPE() const { return mConfig.plugDoesMPE; }
  bool DoesStateChunks() const { return mConfig.plugDoesChunks; }
  bool HasUI() const { return mConfig.plugHasUI; }

  // Main thread. The state of the plug-in after the framework's own header;
  // the defaults store and read the parameter values only.
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  // Returns the position after the state, or a negative value when the
  // chunk is rejected (nothing is then applied).
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }

  // Appends the value of every parameter as a double, in index order.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads values written by SerializeParams into the parameters (each
  // constrained). Returns the position after them, or -1 when they do not
  // fit, in which case no parameter changes.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

private:
  Config mConfig;
  IEditorDelegate& mParams;
};

} // namespace iplug
