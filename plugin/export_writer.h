// The export file: the mix as 24-bit samples, written as a stereo WAV file
// that replaces its target only once it is complete, and the error text of a
// failed write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mokan {

// One mixed value as a 24-bit sample: clamped to [-1, 1], times 8388607 in
// single precision, rounded half away from zero. A value that is not finite
// becomes 0, so a stray NaN or infinity is silence rather than a full-scale
// click.
int32_t ToPcm24(float value);

// Each value as three bytes, little-endian two's complement, in order.
std::vector<uint8_t> ConvertToPcm24Bytes(const std::vector<float>& values);

struct WavWriteResult
{
  bool ok = false;
  int errorNumber = 0; // errno of the step that failed; 0 on success or when none was set
};

// Writes a RIFF WAVE file of 2-channel 24-bit integer PCM at sampleRate whose
// data are pcm24Bytes (interleaved frames, 3 bytes per value). The file is
// written under a new temporary name in the target's folder and renamed over
// path only once every byte is written and the file is flushed and closed.
// When path is a symbolic link, the target is the file the link leads to and
// the link stays. Before it writes, temporary files that exports of processes
// no longer running left in the target's folder are removed. On failure the
// temporary file is removed and whatever was at path stays as it was. Never
// throws.
WavWriteResult WriteStereoPcm24Wav(const std::string& path, const std::vector<uint8_t>& pcm24Bytes,
                                   int sampleRate);

// The error text of a failed write: the folder has gone when saveFolderExists
// is false, otherwise the text follows the error number.
const char* ExportWriteErrorText(bool saveFolderExists, int errorNumber);

// The same, with the folder looked at: the folder of outputPath counts as
// existing when it is named and is a directory. Never throws.
const char* ExportWriteErrorTextForPath(const std::string& outputPath, int errorNumber);

} // namespace mokan
