// The standalone application's host: it makes the plug-in object, keeps the device settings in
// "settings.ini", opens the audio output through RtAudio (JACK, PulseAudio or ALSA) and the MIDI
// input through RtMidi (ALSA sequencer or JACK), runs the plug-in's processing from the audio
// callback, and shows the editor in the main window, whose procedure is MainDlgProc.
//
// In the no-device mode (mNoIO, or a screenshot path) no device is opened; a silent driver thread
// runs the processing instead, at the settings' rate and block size.
#pragma once

#include "framework/app/AppSettings.h"
#include "framework/app/SilentDriver.h"
#include "framework/app/Win32.h"
#include "framework/base/IPlugPlugin.h"
#include "framework/core/IPlugMidi.h"
#include "framework/core/IPlugQueue.h"
#include "framework/core/WDL_String.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class RtAudio;
class RtMidiIn;

namespace iplug {

class AppMenuLayer;

// The main window; null before WM_INITDIALOG and after WM_DESTROY.
extern HWND gHWND;

// Commands of the main window (WM_COMMAND), besides the application's own.
enum EAppCommand : int
{
  ID_ABOUT = 40100,
  ID_PREFERENCES = 40101,
  ID_QUIT = 40102,
};

class IPlugAPPHost
{
public:
  // Makes the host and, through MakePlug, its plug-in object. Main thread.
  static IPlugAPPHost* Create();
  // The host that Create made last, or null once it is deleted.
  static IPlugAPPHost* Instance();
  ~IPlugAPPHost();
  IPlugAPPHost(const IPlugAPPHost&) = delete;
  IPlugAPPHost& operator=(const IPlugAPPHost&) = delete;

  // Host name "standalone", the settings file, the audio driver, the device probes and the MIDI
  // input. Returns false when the settings could not be read (the defaults are used).
  bool Init();
  // Reads the settings file; a missing one gives the defaults and is written (by Init, once the
  // driver is chosen).
  bool InitState();
  // Stops and deletes the audio device object and makes one for the settings' driver.
  bool TryToChangeAudioDriverType();
  // Closes the MIDI input and opens the one the settings name.
  bool InitMidi();
  // Closes the stream, sets the plug-in's rate and block size (OnReset) and opens the stream on
  // the settings' output device. A failure shows its text in the window and leaves the
  // application running without sound.
  bool TryToChangeAudio();

  // Runs the main window until it is destroyed; returns the process's exit code.
  int RunMainWindow();
  static INT_PTR MainDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Command-line options, set before Init.
  bool mNoIO = false;
  WDL_FastString mScreenshotPath;
  bool IsNoDeviceMode() const { return mNoIO || mScreenshotPath.GetLength() > 0; }

  Plugin* GetPlug() const { return mPlug.get(); }
  // The plug-in's name, from its configuration: the name of the audio stream and of the settings
  // folder, the start of the MIDI client's name and of the window's texts, and the prefix of the
  // host's messages on standard error.
  const std::string& GetAppName() const { return mAppName; }
  // The MIDI client's name, which its ports (the virtual input among them) go by: "<name> MIDI".
  std::string GetMidiClientName() const { return mAppName + " MIDI"; }
  // The menu, shortcuts and Preferences panel of the open main window, or null.
  AppMenuLayer* GetMenuLayer() const { return mMenuLayer.get(); }
  const char* GetHostName() const { return mHostName.c_str(); }

  const AppSettings& GetSettings() const { return mSettings; }
  void SetSettings(const AppSettings& settings) { mSettings = settings; }
  const std::string& GetSettingsPath() const { return mSettingsPath; }
  // Writes the settings to the settings file; false (with the reason in the window) on failure.
  bool WriteSettings();

  // The Preferences panel's OK: the new settings go through the three device operations and are
  // written to the settings file. Main thread.
  void ApplyPreferences(const AppSettings& settings);

  // Device probes for the Preferences panel: nothing in the no-device mode.
  std::vector<std::string> AudioDriverNames() const;      // RtAudio API names compiled in
  std::vector<std::string> OutputDeviceNames(const std::string& driver) const;
  std::vector<int> SampleRatesOf(const std::string& driver, const std::string& device) const;
  std::vector<std::string> MidiDriverNames() const;        // RtMidi API names compiled in
  std::vector<std::string> MidiInputNames(const std::string& driver) const;
  // The audio and MIDI drivers the settings resolve to now.
  std::string EffectiveAudioDriver() const;
  std::string EffectiveMidiDriver() const;

  // The state of the devices, for the window and tests.
  bool IsStreamRunning() const;         // an RtAudio stream is open and running
  bool IsSilentDriverRunning() const { return mSilentDriver.IsRunning(); }
  bool IsMidiInputOpen() const;
  const std::string& GetLastAudioError() const { return mLastAudioError; }
  // Blocks the plug-in has processed (audio thread or silent driver).
  long long BlocksProcessed() const { return mBlocksProcessed.load(std::memory_order_relaxed); }
  // MIDI messages that reached the plug-in.
  long long MidiMessagesDelivered() const { return mMidiDelivered.load(std::memory_order_relaxed); }

  // Shows an error in the main window (a message box) or, before it exists, when it opens; the
  // text also goes to standard error.
  void ShowError(const std::string& text, const char* title);

private:
  friend struct IPlugAPPHostTestAccess;
  IPlugAPPHost();

  // Audio thread (or the silent driver's): MIDI from the queue, then one block of processing.
  void ProcessAudioBlock(double** outputs, int nFrames);
  static int AudioCallback(void* output, void* input, unsigned int nFrames, double streamTime, unsigned int status,
                           void* user);
  static void MidiCallback(double deltaTime, std::vector<unsigned char>* message, void* user);
  // The driver the settings resolve to; foundOutput tells whether "automatic" chose it for an
  // output device it has (not merely as the first driver there is).
  std::string ResolveAudioDriver(bool& foundOutput) const;
  void CloseAudio();
  void CloseMidi();
  bool StartSilentDriver();

  // Main window (IPlugAPP_dialog.cpp).
  bool OpenEditorInWindow(HWND hwnd);
  void CloseEditorInWindow(HWND hwnd);

  std::string mHostName;
  std::string mAppName;
  std::unique_ptr<Plugin> mPlug;
  AppSettings mSettings;
  std::string mSettingsPath;
  bool mWriteSettingsAfterInit = false;
  std::unique_ptr<RtAudio> mDAC;
  std::unique_ptr<RtMidiIn> mMidiIn;
  SilentDriver mSilentDriver;
  IPlugQueue<IMidiMsg> mMidiQueue{1024};
  std::atomic<int> mMidiChannel{0};
  std::atomic<long long> mBlocksProcessed{0};
  std::atomic<long long> mMidiDelivered{0};
  std::string mLastAudioError;
  std::vector<std::pair<std::string, std::string>> mPendingErrors; // text, title
  std::unique_ptr<AppMenuLayer> mMenuLayer;
  int mIdleTimer = 0;
};

} // namespace iplug
