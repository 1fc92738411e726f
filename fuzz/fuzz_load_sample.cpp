// Feeds arbitrary bytes to the sample loader as a file and checks that every
// outcome is either a well-formed sample or one of the texts a user may see.
#include "engine/sample_loader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

const std::string kShortText = "MOKAN supports uncompressed WAV and AIFF only.";
const std::string kEncodingText =
    "MOKAN supports uncompressed WAV and AIFF only. The selected WAV file uses compressed or "
    "unsupported encoding.";
const std::string kUnreadableText =
    "MOKAN supports uncompressed WAV and AIFF only. The selected file could not be read.";
const std::string kEmptyText = "Audio file is empty (0 frames)";
const std::string kNoChannelsText = "Audio file has 0 channels";
const std::string kLevelText = "Audio file level too high (samples beyond +24 dBFS)";
constexpr double kMinRate = 1000.0;
constexpr double kMaxRate = 768000.0;
constexpr float kMaxMagnitude = 16.0f;

void Require(bool condition, const char* what)
{
  if (!condition)
  {
    std::fprintf(stderr, "fuzz_load_sample: %s\n", what);
    std::abort();
  }
}

// Whether text is prefix, a plain decimal integer (a minus sign allowed when
// negative is true), then suffix.
bool IsTextWithNumber(const std::string& text, const std::string& prefix, const std::string& suffix, bool negative)
{
  if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
    return false;
  std::string number = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  if (negative && number.front() == '-')
    number.erase(0, 1);
  if (number.empty() || (number.front() == '0' && number.size() > 1))
    return false;
  for (char c : number)
  {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

// "Audio file too long (max 30 seconds at <rate> Hz)" with a plain decimal rate.
bool IsLengthText(const std::string& text)
{
  return IsTextWithNumber(text, "Audio file too long (max 30 seconds at ", " Hz)", false) &&
         !text.starts_with("Audio file too long (max 30 seconds at 0");
}

// "Audio file sample rate out of range (<rate> Hz; supported 1000 to 768000 Hz)".
bool IsRateText(const std::string& text)
{
  return IsTextWithNumber(text, "Audio file sample rate out of range (", " Hz; supported 1000 to 768000 Hz)", true);
}

// A folder of this process's own under the temporary folder, removed at exit.
class InputFolder
{
public:
  InputFolder()
  {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mokan-fuzz-load-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "cannot create the temporary folder");
    mPath = pattern;
  }
  ~InputFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  const std::filesystem::path& path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
  std::FILE* file = std::fopen(path.c_str(), "wb");
  Require(file != nullptr, "cannot create the input file");
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  Require(std::fclose(file) == 0 && written, "cannot write the input file");
}

void CheckLoadedSample(const mokan::SampleLoadResult& result, const std::string& path,
                       const std::string& name)
{
  const mokan::SampleData& sample = result.sample;
  Require(result.errorMessage.empty(), "success with an error text");
  Require(!sample.left.empty(), "loaded sample without frames");
  Require(sample.left.size() == sample.right.size(), "channels of different lengths");
  Require(sample.sampleRate >= kMinRate && sample.sampleRate <= kMaxRate &&
              sample.sampleRate == std::floor(sample.sampleRate),
          "rate not a whole number from 1 kHz to 768 kHz");
  Require(static_cast<double>(sample.left.size()) <= 30.0 * sample.sampleRate,
          "longer than 30 seconds");
  Require(sample.numChannels == 1 || sample.numChannels == 2, "channel count not 1 or 2");
  Require(sample.numChannels == 2 || sample.left == sample.right, "mono sides differ");
  Require(sample.filePath == path && sample.fileName == name, "wrong path or name");
  for (std::size_t i = 0; i < sample.left.size(); ++i)
  {
    Require(std::isfinite(sample.left[i]) && std::isfinite(sample.right[i]), "non-finite sample");
    Require(std::fabs(sample.left[i]) <= kMaxMagnitude && std::fabs(sample.right[i]) <= kMaxMagnitude,
            "sample beyond +24 dBFS");
  }
}

void CheckFailure(const mokan::SampleLoadResult& result, const std::string& path,
                  const std::string& preCheck)
{
  const std::string& text = result.errorMessage;
  const std::string openFailure = "Failed to open audio file: " + path;
  Require(text == kShortText || text == kEncodingText || text == kUnreadableText ||
              text == openFailure || text == kEmptyText || text == kNoChannelsText || text == kLevelText ||
              IsLengthText(text) || IsRateText(text),
          "unknown load error text");
  const mokan::SampleData& sample = result.sample;
  Require(sample.left.empty() && sample.right.empty() && sample.sampleRate == 0.0 &&
              sample.numChannels == 0 && sample.filePath.empty() && sample.fileName.empty(),
          "failed load left a sample behind");

  // The pre-check looks at the file's first bytes only: what it refuses, the
  // load cannot open either; everything else it leaves to the load.
  if (preCheck == kUnreadableText)
    Require(text == openFailure, "pre-check refused a file the load opens");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static InputFolder folder;
  // libsndfile goes by content, but the name decides whether the loader
  // looks at all; an input that starts like "FORM" gets an AIFF name.
  const std::string name = (size > 0 && data[0] == 'F') ? "input.aiff" : "input.wav";
  const std::string path = (folder.path() / name).string();
  WriteInput(path, data, size);

  const std::string preCheck = mokan::GetAudioFileLoadError(path);
  Require(preCheck.empty() || preCheck == kUnreadableText, "unknown pre-check text");

  const mokan::SampleLoadResult result = mokan::LoadSample(path);
  if (result.success)
  {
    Require(preCheck.empty(), "pre-check refused a file that loads");
    CheckLoadedSample(result, path, name);
  }
  else
  {
    CheckFailure(result, path, preCheck);
  }

  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return 0;
}
