// What the playback checks give the plug-in: a WAV file on disk and a state
// chunk, in the plug-in's own layout, whose path names that file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vst3host {

// A stereo 16-bit WAV of a sine at the given frequency and amplitude.
bool WriteSineWav(const std::string& path, int sampleRate, double seconds, double frequency, double amplitude);

// A stereo 16-bit WAV of noise at amplitude decaying by exp(-decayPerSecond * t).
bool WriteDecayingNoiseWav(const std::string& path, int sampleRate, double seconds, double decayPerSecond,
                           double amplitude);

// The plug-in's state: the path, the fixed-release transition, and every
// parameter at its default except the given values (plain, by index).
std::vector<uint8_t> MakeStateChunk(const std::string& samplePath, const std::map<int, double>& values);

// A folder of its own under the temporary folder, removed with its files.
class TempFolder
{
public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
};

} // namespace vst3host
