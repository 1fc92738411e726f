// The Preferences panel's rows: choices from the device probes, dependent rows probed again, and
// stored choices the machine does not offer kept.
#include "framework/app/PreferencesForm.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using iplug::AppSettings;
using iplug::PreferencesForm;

struct FakeMachine
{
  std::map<std::string, std::vector<std::string>> outputs = {{"jack", {"system"}}, {"alsa", {"hw:0", "hw:1"}}};
  std::map<std::string, std::vector<int>> rates = {{"system", {48000}}, {"hw:0", {44100, 48000}}, {"hw:1", {96000}}};
  std::map<std::string, std::vector<std::string>> midiInputs = {{"jack", {"keys:out"}}, {"alsa", {"Keyboard 20:0"}}};
  int probes = 0;

  // The lambdas capture this, so the FakeMachine must outlive any form built from these probes.
  iplug::DeviceProbes Probes()
  {
    iplug::DeviceProbes p;
    p.audioDrivers = [] { return std::vector<std::string>{"jack", "alsa"}; };
    p.outputDevices = [this](const std::string& driver) {
      ++probes;
      return outputs[driver];
    };
    p.sampleRates = [this](const std::string&, const std::string& device) {
      // Devices missing from rates get 44100 and 48000.
      return rates.count(device) ? rates[device] : std::vector<int>{44100, 48000};
    };
    p.midiDrivers = [] { return std::vector<std::string>{"alsa", "jack"}; };
    p.midiInputs = [this](const std::string& driver) { return midiInputs[driver]; };
    p.defaultAudioDriver = [] { return std::string("jack"); };
    // A JACK audio driver pairs with JACK MIDI; any other audio driver pairs with ALSA.
    p.defaultMidiDriver = [](const std::string& audio) { return audio == "jack" ? std::string("jack") : "alsa"; };
    return p;
  }
};

// Returns the position of the first choice whose value matches, or -1 when none does.
int IndexOf(const PreferencesForm& form, int row, const std::string& value)
{
  const auto& choices = form.Choices(row);
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i].value == value)
      return static_cast<int>(i);
  return -1;
}

TEST(PreferencesForm, ShowsTheSettingsAndGivesThemBackUnchanged)
{
  FakeMachine machine;
  AppSettings settings;
  settings.audioDriver = "alsa";
  settings.outputDevice = "hw:1";
  settings.sampleRate = 96000;
  settings.bufferSize = 256;
  settings.midiDriver = "alsa";
  settings.midiInput = "Keyboard 20:0";
  settings.midiChannel = 3;
  PreferencesForm form(settings, machine.Probes());
  // Building the form and reading it back changes nothing. The labels are formatted for display,
  // e.g. 96000 becomes "96000 Hz" and channel 3 becomes "Channel 3".
  EXPECT_EQ(form.ToSettings(), settings);
  EXPECT_EQ(form.SelectedLabel(PreferencesForm::kDriver), "ALSA");
  EXPECT_EQ(form.SelectedLabel(PreferencesForm::kSampleRate), "96000 Hz");
  EXPECT_EQ(form.SelectedLabel(PreferencesForm::kMidiChannel), "Channel 3");
}

TEST(PreferencesForm, ChangingTheDriverProbesItsDevicesRatesAndMidiPortsAgain)
{
  FakeMachine machine;
  AppSettings settings;
  settings.audioDriver = "jack";
  settings.outputDevice = "system";
  PreferencesForm form(settings, machine.Probes());
  const auto& outputs = form.Choices(PreferencesForm::kOutputDevice);
  // Index 0 is the default output and index 1 is "system". The reference is read only before the
  // driver changes.
  ASSERT_EQ(outputs.size(), 2u); // the default output, and "system"

  // Choosing ALSA probes its outputs again: hw:0 comes right after the default entry.
  form.Select(PreferencesForm::kDriver, IndexOf(form, PreferencesForm::kDriver, "alsa"));
  ASSERT_EQ(IndexOf(form, PreferencesForm::kOutputDevice, "hw:0"), 1);
  // "system" is kept as a choice the machine does not offer now, still selected.
  EXPECT_EQ(form.ToSettings().outputDevice, "system");
  // The stored device is still the selection even though ALSA does not offer it, and its label
  // says "not found".
  EXPECT_NE(form.SelectedLabel(PreferencesForm::kOutputDevice).find("not found"), std::string::npos);

  form.Select(PreferencesForm::kOutputDevice, IndexOf(form, PreferencesForm::kOutputDevice, "hw:1"));
  const AppSettings chosen = form.ToSettings();
  EXPECT_EQ(chosen.audioDriver, "alsa");
  EXPECT_EQ(chosen.outputDevice, "hw:1");
  // 48000 is not offered by hw:1: it stays as the chosen rate, offered beside the device's 96000.
  EXPECT_EQ(chosen.sampleRate, 48000);
  EXPECT_GE(IndexOf(form, PreferencesForm::kSampleRate, "96000"), 0);
  // MIDI follows the audio driver while its own driver is automatic.
  EXPECT_GE(IndexOf(form, PreferencesForm::kMidiInput, "Keyboard 20:0"), 0);
  EXPECT_EQ(IndexOf(form, PreferencesForm::kMidiInput, "keys:out"), -1);
}

TEST(PreferencesForm, StepWrapsAroundAndIgnoresRowsOutOfRange)
{
  FakeMachine machine;
  PreferencesForm form(AppSettings(), machine.Probes());
  const int n = static_cast<int>(form.Choices(PreferencesForm::kMidiChannel).size());
  // The channel choices cover the values 0 to 16.
  ASSERT_EQ(n, 17);
  // Stepping back from 0 wraps to 16, and stepping forward from 16 wraps to 0.
  form.Step(PreferencesForm::kMidiChannel, -1);
  EXPECT_EQ(form.ToSettings().midiChannel, 16);
  form.Step(PreferencesForm::kMidiChannel, 1);
  EXPECT_EQ(form.ToSettings().midiChannel, 0);
  // Row -1 and row kNumRows are outside the form and leave every setting at its default.
  form.Step(-1, 1);
  form.Step(PreferencesForm::kNumRows, 1);
  EXPECT_EQ(form.ToSettings(), AppSettings());
}

TEST(PreferencesForm, WithoutDevicesTheListsAreEmptyButTheSettingsStay)
{
  iplug::DeviceProbes none;
  none.audioDrivers = [] { return std::vector<std::string>{"jack"}; };
  none.outputDevices = [](const std::string&) { return std::vector<std::string>{}; };
  none.sampleRates = [](const std::string&, const std::string&) { return std::vector<int>{44100, 48000}; };
  none.midiDrivers = [] { return std::vector<std::string>{"jack"}; };
  none.midiInputs = [](const std::string&) { return std::vector<std::string>{}; };
  none.defaultAudioDriver = [] { return std::string("jack"); };
  none.defaultMidiDriver = [](const std::string&) { return std::string("jack"); };
  AppSettings settings;
  settings.outputDevice = "a card unplugged";
  settings.midiInput = "a keyboard unplugged";
  // Every probe finds nothing, but the stored output and MIDI input are still given back.
  PreferencesForm form(settings, none);
  EXPECT_EQ(form.ToSettings(), settings);
}

} // namespace
