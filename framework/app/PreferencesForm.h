// What the Preferences panel edits: one row per setting (driver type, output device, sample rate,
// buffer size, MIDI driver, MIDI input port, MIDI channel), each a list of choices with one
// selected. Changing the driver or the device probes the lists that depend on it again.
#pragma once

#include "framework/app/AppSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace iplug {

// The device probes the form asks; the host answers them (nothing in the no-device mode).
struct DeviceProbes
{
  std::function<std::vector<std::string>()> audioDrivers;
  std::function<std::vector<std::string>(const std::string& driver)> outputDevices;
  std::function<std::vector<int>(const std::string& driver, const std::string& device)> sampleRates;
  std::function<std::vector<std::string>()> midiDrivers;
  std::function<std::vector<std::string>(const std::string& driver)> midiInputs;
  // The driver that an empty choice resolves to.
  std::function<std::string()> defaultAudioDriver;
  std::function<std::string(const std::string& audioDriver)> defaultMidiDriver;
  // The name of the MIDI input port the host offers of its own ("virtual" in the settings).
  std::string virtualMidiInputName;
};

class PreferencesForm
{
public:
  enum ERow
  {
    kDriver,
    kOutputDevice,
    kSampleRate,
    kBufferSize,
    kMidiDriver,
    kMidiInput,
    kMidiChannel,
    kNumRows
  };

  struct Choice
  {
    std::string label; // shown
    std::string value; // stored in the settings
  };

  PreferencesForm(const AppSettings& settings, DeviceProbes probes);

  static const char* RowLabel(int row);
  const std::vector<Choice>& Choices(int row) const { return mRows[row].choices; }
  int Selected(int row) const { return mRows[row].selected; }
  const std::string& SelectedLabel(int row) const;
  // Selects choice index (clamped) of row; dependent rows are probed again.
  void Select(int row, int index);
  // Moves the row's selection by delta, wrapping around.
  void Step(int row, int delta);

  // The settings as the form shows them.
  AppSettings ToSettings() const;

private:
  struct Row
  {
    std::vector<Choice> choices;
    int selected = 0;
  };
  void FillOutputs(const std::string& wanted);
  void FillSampleRates(int wanted);
  void FillMidiInputs(const std::string& wanted);
  static void SelectValue(Row& row, const std::string& value, const std::string& missingLabel);
  std::string Value(int row) const;
  std::string EffectiveDriver() const;

  DeviceProbes mProbes;
  Row mRows[kNumRows];
};

} // namespace iplug
