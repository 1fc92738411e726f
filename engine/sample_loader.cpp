#include "engine/sample_loader.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

namespace mokan {

namespace {

constexpr char kShortUnsupportedText[] = "MOKAN supports uncompressed WAV and AIFF only.";
constexpr char kEncodingText[] = "MOKAN supports uncompressed WAV and AIFF only. "
                                 "The selected WAV file uses compressed or unsupported encoding.";
constexpr char kUnreadableText[] = "MOKAN supports uncompressed WAV and AIFF only. "
                                   "The selected file could not be read.";
constexpr char kEmptyPathText[] = "Empty file path";
constexpr char kOpenFailedPrefix[] = "Failed to open audio file: ";
constexpr char kNoFramesText[] = "Audio file is empty (0 frames)";
constexpr char kNoChannelsText[] = "Audio file has 0 channels";

constexpr std::uint64_t kMaxLengthSeconds = 30;

struct SndfileCloser
{
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using UniqueSndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// An open reader and what libsndfile found in the file's header.
struct OpenedAudioFile
{
  UniqueSndfile file;
  SF_INFO info{};
};

// Containers this program reads. libsndfile recognises a file by its content
// whatever its name, so it also opens FLAC, Ogg, AU, CAF and others behind a
// ".wav" or ".aiff" name; those count as files that could not be opened.
bool IsReadableContainer(int format)
{
  switch (format & SF_FORMAT_TYPEMASK)
  {
    case SF_FORMAT_WAV:   // RIFF, and RIFX (big-endian) alike
    case SF_FORMAT_WAVEX: // RIFF with WAVE_FORMAT_EXTENSIBLE
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:  // AIFF and AIFF-C alike
      return true;
    default:
      return false;
  }
}

// Opens the file with libsndfile; the path goes in unchanged. The result has
// no reader when the open fails or the container is not one of ours.
OpenedAudioFile OpenAudioFile(const std::string& path)
{
  OpenedAudioFile opened;
  opened.file.reset(sf_open(path.c_str(), SFM_READ, &opened.info));
  if (opened.file && !IsReadableContainer(opened.info.format))
    opened.file.reset();
  return opened;
}

enum class SampleEncoding
{
  kIntegerPcm,
  kFloat,
  kOther // compressed (ADPCM, mu-law, A-law, GSM, ...) or unknown
};

SampleEncoding ClassifyEncoding(int format)
{
  switch (format & SF_FORMAT_SUBMASK)
  {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
      return SampleEncoding::kIntegerPcm;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      return SampleEncoding::kFloat;
    default:
      return SampleEncoding::kOther;
  }
}

// AIFF is accepted as integer PCM only; the WAV family as integer PCM or
// float. Returns the text for a refused encoding, or nullptr when accepted.
const char* EncodingErrorText(int format)
{
  const SampleEncoding encoding = ClassifyEncoding(format);
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF)
    return encoding == SampleEncoding::kIntegerPcm ? nullptr : kShortUnsupportedText;
  return encoding == SampleEncoding::kOther ? kEncodingText : nullptr;
}

std::string TooLongText(std::uint64_t sampleRate)
{
  return "Audio file too long (max " + std::to_string(kMaxLengthSeconds) + " seconds at " +
         std::to_string(sampleRate) + " Hz)";
}

// A float file may hold NaN or infinity. One such value would spread through
// the reverb over the whole riser and reach the host's output through the
// hit, so it is read as silence.
float FiniteOrSilent(float value)
{
  return std::isfinite(value) ? value : 0.0f;
}

// Fills the result's sample from the file; returns the error text otherwise.
std::string ReadSample(const std::string& path, SampleData& sample)
{
  OpenedAudioFile opened = OpenAudioFile(path);
  if (!opened.file)
    return kOpenFailedPrefix + path;

  const SF_INFO& info = opened.info;
  if (const char* text = EncodingErrorText(info.format))
    return text;
  if (info.frames <= 0)
    return kNoFramesText;

  const auto frames = static_cast<std::uint64_t>(info.frames);
  const auto sampleRate = static_cast<std::uint64_t>(info.samplerate);
  if (frames > kMaxLengthSeconds * sampleRate)
    return TooLongText(sampleRate);
  if (info.channels <= 0)
    return kNoChannelsText;

  // The buffer is sized from the header's frame count. A damaged header may
  // announce more than can be had; that file counts as unreadable.
  const auto channels = static_cast<std::uint64_t>(info.channels);
  std::vector<float> interleaved;
  if (frames > interleaved.max_size() / channels)
    return kUnreadableText;
  try
  {
    interleaved.resize(static_cast<std::size_t>(frames * channels));
  }
  catch (const std::bad_alloc&)
  {
    return kUnreadableText;
  }

  // Integer samples come back scaled by 1/2^(bits-1): x/32768 for 16 bits,
  // x/8388608 for 24 bits. 8-bit samples are read as (u - 128) / 128 for
  // unsigned WAV data and s / 128 for signed AIFF data, so 8-bit silence
  // reads exactly 0 and the largest value 127/128. Float samples are copied.
  const sf_count_t framesRead = sf_readf_float(opened.file.get(), interleaved.data(), info.frames);
  opened.file.reset();
  if (framesRead <= 0)
    return kUnreadableText;

  const auto n = static_cast<std::size_t>(framesRead);
  const std::size_t stride = static_cast<std::size_t>(channels);
  sample.left.resize(n);
  sample.right.resize(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    const float* frame = interleaved.data() + i * stride;
    sample.left[i] = FiniteOrSilent(frame[0]);
    sample.right[i] = stride > 1 ? FiniteOrSilent(frame[1]) : sample.left[i];
  }
  sample.sampleRate = static_cast<double>(info.samplerate);
  sample.numChannels = info.channels < 2 ? info.channels : 2;
  sample.filePath = path;
  sample.fileName = ExtractFileName(path);
  return {};
}

char ToLowerAscii(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsLowercase(std::string_view text, std::string_view lowercase)
{
  if (text.size() != lowercase.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    if (ToLowerAscii(text[i]) != lowercase[i])
      return false;
  }
  return true;
}

} // namespace

SampleLoadResult LoadSample(const std::string& path)
{
  SampleLoadResult result;
  if (path.empty())
  {
    result.errorMessage = kEmptyPathText;
    return result;
  }
  if (!IsSupportedAudioFile(path))
  {
    result.errorMessage = kShortUnsupportedText;
    return result;
  }

  try
  {
    std::string error = ReadSample(path, result.sample);
    if (error.empty())
    {
      result.success = true;
      return result;
    }
    result.sample = SampleData{};
    result.errorMessage = std::move(error);
  }
  catch (const std::exception&) // only a failed allocation can get here
  {
    result = SampleLoadResult{};
    result.errorMessage = kUnreadableText;
  }
  return result;
}

bool IsSupportedAudioFile(const std::string& path)
{
  if (path.size() < 4)
    return false;
  // The last dot of the whole path: a dot in a folder name with none in the
  // file name gives an "extension" with a '/' in it, which is refused.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos)
    return false;
  const std::string_view extension = std::string_view(path).substr(dot);
  return EqualsLowercase(extension, ".wav") || EqualsLowercase(extension, ".aif") ||
         EqualsLowercase(extension, ".aiff");
}

std::string ExtractFileName(const std::string& path)
{
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos)
    return path;
  return path.substr(separator + 1);
}

std::string GetAudioFileLoadError(const std::string& path)
{
  if (path.empty())
    return kEmptyPathText;
  if (!IsSupportedAudioFile(path))
    return kShortUnsupportedText;

  try
  {
    // Anything but a regular file passes here: a missing file, a folder, or
    // a path whose status cannot be had at all. The load then reports it
    // with the open-failure text, which names the path.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
      return {};

    const OpenedAudioFile opened = OpenAudioFile(path);
    if (!opened.file)
      return kUnreadableText;
    if (const char* text = EncodingErrorText(opened.info.format))
      return text;
    return {};
  }
  catch (const std::exception&) // only a failed allocation can get here
  {
    return kUnreadableText;
  }
}

} // namespace mokan
