/*
 * Builds the Preferences panel's choice lists from the stored settings and the probes given at
 * construction, and turns the current selections back into settings. Each row holds labelled
 * choices whose values are what gets stored. SelectValue places a stored value in its row, adding
 * a marked choice when the probes no longer offer it. The rows depend on each other in one
 * direction: the audio driver decides the output devices, the sample rates and (through the
 * default MIDI driver) the MIDI inputs, and the output device decides the sample rates. Select
 * refills the dependent rows after a change, keeping their previous values where it can, and
 * ToSettings reads the values back.
 */
#include "framework/app/PreferencesForm.h"

#include <algorithm>

namespace iplug {
namespace {

// Maps the known driver keys to display names; any other key is shown as it stands.
std::string DriverLabel(const std::string& name)
{
  if (name == "jack") return "JACK";
  if (name == "pulse") return "PulseAudio";
  if (name == "alsa") return "ALSA";
  return name;
}

// std::stoi throws on text that is not a number or is out of int range, and both cases give
// fallback.
int ToInt(const std::string& text, int fallback)
{
  try
  {
    return std::stoi(text);
  }
  catch (...)
  {
    return fallback;
  }
}

} // namespace

PreferencesForm::PreferencesForm(const AppSettings& settings, DeviceProbes probes) : mProbes(std::move(probes))
{
  Row& driver = mRows[kDriver];
  driver.choices.push_back({"Automatic", ""});
  // The empty value means Automatic, so it is choice 0 and is resolved through defaultAudioDriver
  // in EffectiveDriver.
  for (const std::string& name : mProbes.audioDrivers())
    driver.choices.push_back({DriverLabel(name), name});
  SelectValue(driver, settings.audioDriver, DriverLabel(settings.audioDriver) + " (not available)");

  // FillOutputs reads the driver row, and FillSampleRates reads the driver and output rows, so the
  // rows must be filled in this order.
  FillOutputs(settings.outputDevice);
  FillSampleRates(settings.sampleRate);

  Row& buffer = mRows[kBufferSize];
  std::vector<int> sizes = {32, 64, 128, 256, 512, 1024, 2048, 4096};
  // A stored size that is not in the list is added and the list is sorted again, so 96 lands
  // between 64 and 128 as "96 frames". SelectValue then finds it, so its missing label is never
  // used.
  if (std::find(sizes.begin(), sizes.end(), settings.bufferSize) == sizes.end())
  {
    sizes.push_back(settings.bufferSize);
    std::sort(sizes.begin(), sizes.end());
  }
  for (int size : sizes)
    buffer.choices.push_back({std::to_string(size) + " frames", std::to_string(size)});
  SelectValue(buffer, std::to_string(settings.bufferSize), "");

  Row& midiDriver = mRows[kMidiDriver];
  midiDriver.choices.push_back({"Automatic", ""});
  for (const std::string& name : mProbes.midiDrivers())
    midiDriver.choices.push_back({name == "alsa" ? "ALSA sequencer" : DriverLabel(name), name});
  SelectValue(midiDriver, settings.midiDriver, settings.midiDriver + " (not available)");

  FillMidiInputs(settings.midiInput);

  Row& channel = mRows[kMidiChannel];
  channel.choices.push_back({"All channels", "0"});
  for (int c = 1; c <= 16; ++c)
    channel.choices.push_back({"Channel " + std::to_string(c), std::to_string(c)});
  // Here the choice index equals the channel number (0 = all, 1 to 16), so the stored channel is
  // used directly as the index after clamping; for example, 20 becomes 16.
  channel.selected = std::clamp(settings.midiChannel, 0, 16);
}

const char* PreferencesForm::RowLabel(int row)
{
  static const char* const labels[kNumRows] = {"Audio driver", "Output device", "Sample rate", "Buffer size",
                                               "MIDI driver",  "MIDI input",    "MIDI channel"};
  // A row outside 0 to kNumRows - 1 gets an empty label.
  return row >= 0 && row < kNumRows ? labels[row] : "";
}

const std::string& PreferencesForm::SelectedLabel(int row) const
{
  static const std::string none = "(none)";
  const Row& r = mRows[row];
  // An empty row shows "(none)"; otherwise selected indexes one of its choices.
  return r.choices.empty() ? none : r.choices[static_cast<size_t>(r.selected)].label;
}

std::string PreferencesForm::Value(int row) const
{
  const Row& r = mRows[row];
  return r.choices.empty() ? std::string() : r.choices[static_cast<size_t>(r.selected)].value;
}

std::string PreferencesForm::EffectiveDriver() const
{
  const std::string chosen = Value(kDriver);
  // An empty value (Automatic) is resolved to the probes' default driver before the device and
  // rate probes are asked.
  return chosen.empty() ? mProbes.defaultAudioDriver() : chosen;
}

void PreferencesForm::SelectValue(Row& row, const std::string& value, const std::string& missingLabel)
{
  // The first choice with an equal value wins, so duplicate values select the earlier one.
  for (size_t i = 0; i < row.choices.size(); ++i)
  {
    if (row.choices[i].value == value)
    {
      row.selected = static_cast<int>(i);
      return;
    }
  }
  // A stored choice that the machine does not offer now is kept, so OK does not lose it.
  row.choices.push_back({missingLabel.empty() ? value : missingLabel, value});
  row.selected = static_cast<int>(row.choices.size()) - 1;
}

void PreferencesForm::FillOutputs(const std::string& wanted)
{
  Row& row = mRows[kOutputDevice];
  // "Default output" has the empty value, so an empty wanted device selects it.
  row.choices = {{"Default output", ""}};
  row.selected = 0;
  for (const std::string& name : mProbes.outputDevices(EffectiveDriver()))
    row.choices.push_back({name, name});
  SelectValue(row, wanted, wanted + " (not found)");
}

void PreferencesForm::FillSampleRates(int wanted)
{
  Row& row = mRows[kSampleRate];
  row.choices.clear();
  row.selected = 0;
  // The rates depend on the current output device, so FillOutputs must run first. A wanted rate
  // that the device does not list is appended as "<rate> Hz" and selected.
  for (int rate : mProbes.sampleRates(EffectiveDriver(), Value(kOutputDevice)))
    row.choices.push_back({std::to_string(rate) + " Hz", std::to_string(rate)});
  SelectValue(row, std::to_string(wanted), std::to_string(wanted) + " Hz");
}

void PreferencesForm::FillMidiInputs(const std::string& wanted)
{
  Row& row = mRows[kMidiInput];
  // "None" and the host's own virtual port come first, ahead of whatever the driver offers.
  row.choices = {{"None", ""}, {"Virtual port \"" + mProbes.virtualMidiInputName + "\"", kVirtualMidiInput}};
  row.selected = 0;
  const std::string chosen = Value(kMidiDriver);
  // When the MIDI driver is Automatic, the probes are asked for the default MIDI driver of the
  // effective audio driver.
  const std::string driver = chosen.empty() ? mProbes.defaultMidiDriver(EffectiveDriver()) : chosen;
  for (const std::string& name : mProbes.midiInputs(driver))
    row.choices.push_back({name, name});
  SelectValue(row, wanted, wanted + " (not found)");
}

void PreferencesForm::Select(int row, int index)
{
  if (row < 0 || row >= kNumRows || mRows[row].choices.empty())
    return;
  Row& r = mRows[row];
  // Out-of-range indexes are clamped into the list, not rejected; an unchanged selection refills
  // nothing.
  const int clamped = std::clamp(index, 0, static_cast<int>(r.choices.size()) - 1);
  if (clamped == r.selected)
    return;
  r.selected = clamped;
  // The current rate is read before any refill, because FillSampleRates replaces that row. If the
  // rate does not parse, the AppSettings default is used.
  const int rate = ToInt(Value(kSampleRate), AppSettings().sampleRate);
  if (row == kDriver)
  {
    // The dependent rows are rebuilt with their current values as the wanted ones. A device
    // present under the new driver stays selected, and an absent one is kept, marked "(not
    // found)".
    FillOutputs(Value(kOutputDevice));
    FillSampleRates(rate);
    FillMidiInputs(Value(kMidiInput));
  }
  else if (row == kOutputDevice)
    FillSampleRates(rate);
  else if (row == kMidiDriver)
    FillMidiInputs(Value(kMidiInput));
}

void PreferencesForm::Step(int row, int delta)
{
  if (row < 0 || row >= kNumRows || mRows[row].choices.empty())
    return;
  const int n = static_cast<int>(mRows[row].choices.size());
  // The double modulo keeps negative deltas in range: with 5 choices, selected 0 and delta -1, the
  // index is (-1 % 5 + 5) % 5 = 4.
  Select(row, ((mRows[row].selected + delta) % n + n) % n);
}

AppSettings PreferencesForm::ToSettings() const
{
  // Starts from a default AppSettings, so values that do not parse fall back to its defaults; the
  // channel falls back to 0 (all channels).
  AppSettings settings;
  settings.audioDriver = Value(kDriver);
  settings.outputDevice = Value(kOutputDevice);
  settings.sampleRate = ToInt(Value(kSampleRate), settings.sampleRate);
  settings.bufferSize = ToInt(Value(kBufferSize), settings.bufferSize);
  settings.midiDriver = Value(kMidiDriver);
  settings.midiInput = Value(kMidiInput);
  settings.midiChannel = ToInt(Value(kMidiChannel), 0);
  return settings;
}

} // namespace iplug
