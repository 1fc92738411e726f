#include "framework/app/IPlugAPPHost.h"

#include "framework/app/AppMenuLayer.h"

#include <rtaudio/RtAudio.h>
#include <rtmidi/RtMidi.h>

#include <cstdio>

namespace iplug {
namespace {

IPlugAPPHost* gInstance = nullptr;

} // namespace

HWND gHWND = nullptr;

IPlugAPPHost* IPlugAPPHost::Create()
{
  IPlugAPPHost* host = new IPlugAPPHost();
  gInstance = host;
  return host;
}

IPlugAPPHost* IPlugAPPHost::Instance() { return gInstance; }

IPlugAPPHost::IPlugAPPHost()
{
  InstanceInfo info;
  info.pHost = this;
  mPlug.reset(MakePlug(info));
  mAppName = mPlug->GetPluginName();
}

IPlugAPPHost::~IPlugAPPHost()
{
  // The stream and the MIDI input stop first, so no callback reaches the plug-in while it goes;
  // then the editor closes (if the window has not closed it) and the plug-in is deleted.
  CloseAudio();
  CloseMidi();
  if (mPlug)
    mPlug->CloseWindow();
  mPlug.reset();
  if (gInstance == this)
    gInstance = nullptr;
}

bool IPlugAPPHost::Init()
{
  mHostName = "standalone";
  const bool stateRead = InitState();
  TryToChangeAudioDriverType();
  InitMidi();
  // A new settings file records the driver that was chosen for it.
  if (mWriteSettingsAfterInit)
  {
    std::string error;
    if (!WriteSettingsFile(mSettingsPath, mSettings, &error))
      std::fprintf(stderr, "%s: %s\n", mAppName.c_str(), error.c_str());
    mWriteSettingsAfterInit = false;
  }
  return stateRead;
}

bool IPlugAPPHost::InitState()
{
  mSettingsPath = SettingsFilePath(mAppName);
  if (mSettingsPath.empty())
  {
    mSettings = AppSettings();
    std::fprintf(stderr, "%s: no home folder, so the settings are not kept\n", mAppName.c_str());
    return false;
  }
  std::string error;
  switch (ReadSettingsFile(mSettingsPath, mSettings, &error))
  {
    case ESettingsRead::kRead: return true;
    case ESettingsRead::kMissing:
      mWriteSettingsAfterInit = true; // with the defaults, once Init has chosen the driver
      return true;
    case ESettingsRead::kDamaged:
      std::fprintf(stderr, "%s: %s; using the default settings\n", mAppName.c_str(), error.c_str());
      return false;
  }
  return false;
}

bool IPlugAPPHost::WriteSettings()
{
  std::string error;
  if (mSettingsPath.empty() || WriteSettingsFile(mSettingsPath, mSettings, &error))
    return true;
  ShowError("The settings could not be saved: " + error, "Settings Error");
  return false;
}

void IPlugAPPHost::ApplyPreferences(const AppSettings& settings)
{
  mSettings = settings;
  TryToChangeAudioDriverType();
  InitMidi();
  TryToChangeAudio();
  WriteSettings();
}

void IPlugAPPHost::ShowError(const std::string& text, const char* title)
{
  std::fprintf(stderr, "%s: %s\n", mAppName.c_str(), text.c_str());
  igraphics::IGraphics* editor = gHWND && mPlug ? mPlug->GetUI() : nullptr;
  if (editor)
    editor->ShowMessageBox(text.c_str(), title, igraphics::kMB_OK);
  else
    mPendingErrors.emplace_back(text, title);
}

} // namespace iplug
