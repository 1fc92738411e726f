#include "engine/sample_loader.h"

#include <cerrno>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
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
constexpr char kLevelText[] = "Audio file level too high (samples beyond +24 dBFS)";
constexpr char kCancelledText[] = "Loading was cancelled";

constexpr std::uint64_t kMaxLengthSeconds = 30;
// Rates a real recording can have. The header's rate decides how many frames
// 30 seconds are, so a damaged or hostile header claiming billions of Hz
// would otherwise let a load fill gigabytes.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
// Interleaved values read at a time (64 KiB of floats, which stay in the
// processor's cache while they are split into the channels); the load asks
// whether it is still wanted between these pieces.
constexpr std::size_t kValuesPerRead = std::size_t{1} << 14;

struct SndfileCloser
{
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using UniqueSndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// Owns an open file descriptor and closes it.
class FileDescriptor
{
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : mFd(fd) {}
  ~FileDescriptor()
  {
    if (mFd >= 0)
      close(mFd);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept
  {
    std::swap(mFd, other.mFd);
    return *this;
  }
  int get() const { return mFd; }

private:
  int mFd = -1;
};

// An open reader and what libsndfile found in the file's header. The reader
// is closed before the descriptor it reads (members go in reverse order).
struct OpenedAudioFile
{
  FileDescriptor fd;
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

// libsndfile reads the descriptor through these callbacks and never closes
// it. (sf_open_fd closes a descriptor when the open fails even when told not
// to, so the owner's own close would hit whatever file another thread opened
// under the same number meanwhile.) The descriptor travels as the user data.
void* DescriptorAsUserData(int fd)
{
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd));
}

int DescriptorOf(void* userData)
{
  return static_cast<int>(reinterpret_cast<std::intptr_t>(userData));
}

sf_count_t DescriptorLength(void* userData)
{
  struct stat status{};
  return fstat(DescriptorOf(userData), &status) == 0 ? static_cast<sf_count_t>(status.st_size) : -1;
}

sf_count_t DescriptorSeek(sf_count_t offset, int whence, void* userData)
{
  return static_cast<sf_count_t>(lseek(DescriptorOf(userData), static_cast<off_t>(offset), whence));
}

// Reads until count bytes are in, the file ends or a read fails; returns the
// number of bytes read.
std::size_t ReadUpTo(int fd, void* into, std::size_t count)
{
  std::size_t total = 0;
  while (total < count)
  {
    const ssize_t got = read(fd, static_cast<char*>(into) + total, count - total);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

sf_count_t DescriptorRead(void* into, sf_count_t count, void* userData)
{
  return count > 0 ? static_cast<sf_count_t>(ReadUpTo(DescriptorOf(userData), into, static_cast<std::size_t>(count)))
                   : 0;
}

sf_count_t DescriptorWrite(const void*, sf_count_t, void*)
{
  return 0; // files are only read
}

sf_count_t DescriptorTell(void* userData)
{
  return static_cast<sf_count_t>(lseek(DescriptorOf(userData), 0, SEEK_CUR));
}

const SF_VIRTUAL_IO kDescriptorIo{&DescriptorLength, &DescriptorSeek, &DescriptorRead, &DescriptorWrite,
                                  &DescriptorTell};

// Opens a regular file for reading; the path goes in unchanged. The open
// does not wait (a pipe's open would wait for a writer), and whatever it
// opened that is not a regular file (a pipe, a device, a socket, a folder) is
// closed unread: its reads could block for ever or never end. No descriptor
// (-1) when the open fails or the file is not regular.
FileDescriptor OpenRegularFile(const std::string& path)
{
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status{};
  if (fd.get() < 0 || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
    return FileDescriptor();
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags >= 0)
    fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Opens a regular file for libsndfile (see OpenRegularFile). The result has
// no reader when the open fails, the file is not regular or the container is
// not one of ours.
OpenedAudioFile OpenAudioFile(const std::string& path)
{
  OpenedAudioFile opened;
  opened.fd = OpenRegularFile(path);
  const int fd = opened.fd.get();
  if (fd < 0)
    return opened;

  opened.file.reset(sf_open_virtual(const_cast<SF_VIRTUAL_IO*>(&kDescriptorIo), SFM_READ, &opened.info,
                                    DescriptorAsUserData(fd)));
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

std::string RateText(int sampleRate)
{
  return "Audio file sample rate out of range (" + std::to_string(sampleRate) + " Hz; supported " +
         std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz)";
}

std::string TooLongText(std::uint64_t sampleRate)
{
  return "Audio file too long (max " + std::to_string(kMaxLengthSeconds) + " seconds at " +
         std::to_string(sampleRate) + " Hz)";
}

// The largest magnitude a file's sample may have: +24 dBFS. Float files may
// go beyond full scale, but not by this much: a value past it is damage (or
// a trap), and playing it unscaled could silence a host's mix bus or hurt
// ears and speakers.
constexpr float kMaxSampleMagnitude = 16.0f;

// One sample read from a file, checked: a float file may hold NaN or
// infinity, and one such value would spread through the reverb over the
// whole riser and reach the host's output through the hit, so it is read as
// silence; a finite value beyond the level a file may have marks the file as
// too loud (loud becomes nonzero). Written without branches, so that the
// loops below vectorise.
inline float CheckedSample(float value, unsigned& loud)
{
  const float magnitude = std::fabs(value);
  const bool finite = magnitude <= std::numeric_limits<float>::max(); // false for NaN too
  loud |= static_cast<unsigned>(finite & (magnitude > kMaxSampleMagnitude));
  return finite ? value : 0.0f;
}

// Splits count frames of `channels` interleaved values into l and r: the
// first two channels, or a mono file's one channel into both, each sample
// checked. Frames go in groups of a fixed size, which the compiler turns
// into vector code.
template <std::size_t kChannels>
unsigned SplitFrames(const float* __restrict in, std::size_t count, std::size_t channels, float* __restrict l,
                     float* __restrict r)
{
  const std::size_t stride = kChannels != 0 ? kChannels : channels;
  const std::size_t rightOffset = kChannels == 1 ? 0 : 1;
  constexpr std::size_t kGroup = 16;
  unsigned loud = 0;
  std::size_t i = 0;
  for (; i + kGroup <= count; i += kGroup)
  {
    for (std::size_t j = i; j < i + kGroup; ++j)
    {
      l[j] = CheckedSample(in[j * stride], loud);
      r[j] = CheckedSample(in[j * stride + rightOffset], loud);
    }
  }
  for (; i < count; ++i)
  {
    l[i] = CheckedSample(in[i * stride], loud);
    r[i] = CheckedSample(in[i * stride + rightOffset], loud);
  }
  return loud;
}

// Appends count interleaved frames of `channels` values each to left and
// right, split first into splitL/splitR (at least count values each, small
// enough to stay in the processor's cache): appending a finished piece writes
// the channels' memory once, where growing them first would fill it with
// zeros and then write it again. False when a sample is louder than a file
// may be.
bool AppendFrames(const float* interleaved, std::size_t count, std::size_t channels, float* splitL, float* splitR,
                  std::vector<float>& left, std::vector<float>& right)
{
  unsigned loud = 0;
  if (channels == 2)
    loud = SplitFrames<2>(interleaved, count, channels, splitL, splitR);
  else if (channels == 1)
    loud = SplitFrames<1>(interleaved, count, channels, splitL, splitR);
  else
    loud = SplitFrames<0>(interleaved, count, channels, splitL, splitR);
  left.insert(left.end(), splitL, splitL + count);
  right.insert(right.end(), splitR, splitR + count);
  return loud == 0;
}

// Fills the result's sample from the file; returns the error text otherwise.
std::string ReadSample(const std::string& path, SampleData& sample, const CancelCheck& cancelled)
{
  OpenedAudioFile opened = OpenAudioFile(path);
  if (!opened.file)
    return kOpenFailedPrefix + path;

  const SF_INFO& info = opened.info;
  if (const char* text = EncodingErrorText(info.format))
    return text;
  if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
    return RateText(info.samplerate);
  if (info.frames <= 0)
    return kNoFramesText;

  // Checked before any buffer is made: with the rate bounded, 30 seconds are
  // at most 23 040 000 frames.
  const auto frames = static_cast<std::uint64_t>(info.frames);
  const auto sampleRate = static_cast<std::uint64_t>(info.samplerate);
  if (frames > kMaxLengthSeconds * sampleRate)
    return TooLongText(sampleRate);
  if (info.channels <= 0)
    return kNoChannelsText;

  // Integer samples come back scaled by 1/2^(bits-1): x/32768 for 16 bits,
  // x/8388608 for 24 bits. 8-bit samples are read as (u - 128) / 128 for
  // unsigned WAV data and s / 128 for signed AIFF data, so 8-bit silence
  // reads exactly 0 and the largest value 127/128. Float samples are copied.
  // The file is read a piece at a time into a small interleaved buffer that
  // stays in the processor's cache, and each piece goes straight into the two
  // channels; only the first two channels are kept.
  const auto channels = static_cast<std::size_t>(info.channels);
  const std::size_t framesPerRead = std::max<std::size_t>(1, kValuesPerRead / channels);
  std::vector<float> piece(framesPerRead * channels);
  std::vector<float> splitL(framesPerRead);
  std::vector<float> splitR(framesPerRead);
  sample.left.reserve(static_cast<std::size_t>(frames));
  sample.right.reserve(static_cast<std::size_t>(frames));
  std::uint64_t framesRead = 0;
  while (framesRead < frames)
  {
    if (cancelled())
      return kCancelledText;
    const auto wanted = static_cast<sf_count_t>(std::min<std::uint64_t>(framesPerRead, frames - framesRead));
    const sf_count_t got = sf_readf_float(opened.file.get(), piece.data(), wanted);
    if (got <= 0)
      break;
    if (!AppendFrames(piece.data(), static_cast<std::size_t>(got), channels, splitL.data(), splitR.data(),
                      sample.left, sample.right))
      return kLevelText;
    framesRead += static_cast<std::uint64_t>(got);
  }
  if (framesRead == 0)
    return kUnreadableText;

  sample.sampleRate = static_cast<double>(info.samplerate);
  sample.numChannels = info.channels < 2 ? info.channels : 2;
  sample.filePath = path;
  sample.fileName = ExtractFileName(path);
  return {};
}

// True when the file at path is a regular file whose first bytes are those
// of a container this program reads, as libsndfile recognises them: "RIFF",
// "RIFX" or "RF64" (WAV), "riff" (the start of Wave64's GUID) or "FORM"
// (AIFF and AIFF-C), each also behind an ID3 tag ("ID3"). Only the first
// twelve bytes are read, so the answer comes at once whatever the rest of
// the file holds; libsndfile's full open of a hostile header can take a
// noticeable time. A file this refuses, libsndfile does not open either.
bool StartsLikeReadableContainer(const std::string& path)
{
  const FileDescriptor fd = OpenRegularFile(path);
  constexpr std::size_t kHeaderBytes = 12;
  char header[kHeaderBytes] = {};
  if (fd.get() < 0 || ReadUpTo(fd.get(), header, kHeaderBytes) != kHeaderBytes)
    return false;
  const std::string_view start(header, 4);
  return start == "RIFF" || start == "RIFX" || start == "RF64" || start == "riff" || start == "FORM" ||
         start.substr(0, 3) == "ID3";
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
  return LoadSample(path, CancelCheck{});
}

SampleLoadResult LoadSample(const std::string& path, const CancelCheck& cancelled)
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
    std::string error = ReadSample(path, result.sample, cancelled);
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
    // A path whose status cannot be had (it does not exist, or a folder on
    // the way may not be searched) passes here; the load then reports it
    // with the open-failure text, which names the path. Anything that exists
    // but is no regular file (a folder, a pipe, a device, a socket) is not
    // read.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
      return {};
    if (!std::filesystem::is_regular_file(status))
      return kUnreadableText;
    return StartsLikeReadableContainer(path) ? std::string() : kUnreadableText;
  }
  catch (const std::exception&) // only a failed allocation can get here
  {
    return kUnreadableText;
  }
}

} // namespace mokan
