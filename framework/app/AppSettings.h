// The standalone application's device settings and their file, "settings.ini" with the sections
// "audio" and "midi" under $XDG_CONFIG_HOME/<name>/ (else ~/.config/<name>/), where <name> is the
// plug-in's name.
#pragma once

#include <string>

namespace iplug {

struct AppSettings
{
  // [audio]
  std::string audioDriver;  // "driver": an RtAudio API name ("jack", "pulse", "alsa"); empty: the first that has an output
  std::string outputDevice; // "outdev": device name; empty: the driver's default output
  int sampleRate = 48000;   // "samplerate", Hz
  int bufferSize = 512;     // "buffersize", frames per block
  // [midi]
  std::string midiDriver;            // "driver": an RtMidi API name ("alsa", "jack"); empty: follows the audio driver
  std::string midiInput = "virtual"; // "indev": a port name, "virtual" for a port of our own, empty for none
  int midiChannel = 0;               // "inchan": 1..16, or 0 for every channel

  bool operator==(const AppSettings&) const = default;
};

constexpr int kMinSettingsSampleRate = 8000;
constexpr int kMaxSettingsSampleRate = 384000;
constexpr int kMinSettingsBufferSize = 16;
constexpr int kMaxSettingsBufferSize = 8192;
inline constexpr char kVirtualMidiInput[] = "virtual";
// The largest settings file that is read: a written one has a few hundred bytes, so anything near
// this size is not one of ours, and reading it could hold up the start for a long time.
constexpr long long kMaxSettingsFileBytes = 64 * 1024;

// The settings file's path for the application appName: $XDG_CONFIG_HOME/<appName>/settings.ini
// when that variable holds an absolute path, else <home>/.config/<appName>/settings.ini; empty
// when neither is known.
std::string SettingsFilePath(const std::string& appName);

enum class ESettingsRead
{
  kRead,    // read; values out of range were replaced by their defaults
  kMissing, // no file: defaults
  kDamaged  // unreadable, larger than kMaxSettingsFileBytes or not an ini file: defaults, with the reason in *error
};

// Reads path into settings, which start from their defaults whatever the outcome.
ESettingsRead ReadSettingsFile(const std::string& path, AppSettings& settings, std::string* error = nullptr);

// Writes settings to path, creating its folder: into a temporary file of the same folder,
// flushed to disk and then renamed over path, so a reader sees the old file or the new one,
// never half of one. False with the reason in *error when anything fails (the temporary file is
// then removed and path left as it was).
bool WriteSettingsFile(const std::string& path, const AppSettings& settings, std::string* error = nullptr);

} // namespace iplug
