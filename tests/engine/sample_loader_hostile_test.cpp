// Files made to hurt: absurd float values, paths that are no regular file,
// absurd sample rates and claimed lengths. Each gets its text, without
// blocking and without a buffer sized from what the header claims.
#include "engine/sample_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using mokan::test::BuildRawAiff;
using mokan::test::BuildRawWav;
using mokan::test::ExtendedFloatBytes;
using mokan::test::RawAiffFile;
using mokan::test::RawWavFile;
using mokan::test::TempDir;
using mokan::test::WriteBytesToFile;

const std::string kUnreadableText =
    "MOKAN supports uncompressed WAV and AIFF only. The selected file could not be read.";
const std::string kLevelText = "Audio file level too high (samples beyond +24 dBFS)";

std::string OpenFailureText(const std::string& path)
{
  return "Failed to open audio file: " + path;
}

std::string RateText(long long hz)
{
  return "Audio file sample rate out of range (" + std::to_string(hz) + " Hz; supported 1000 to 768000 Hz)";
}

std::vector<std::uint8_t> FloatBytes(const std::vector<float>& values)
{
  std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// The descriptors this process has open.
std::size_t OpenDescriptors()
{
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Peak resident memory of this process, in MiB.
double PeakMemoryMiB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs LoadSample on its own thread and waits for it at most a minute, so a
// load that blocks fails the test instead of hanging it; unblock then frees
// the thread.
bool LoadsWithinAMinute(const std::string& path, mokan::SampleLoadResult& result,
                        const std::function<void()>& unblock = [] {})
{
  std::promise<mokan::SampleLoadResult> promise;
  std::future<mokan::SampleLoadResult> future = promise.get_future();
  std::thread loader([&] { promise.set_value(mokan::LoadSample(path)); });
  const bool finished = future.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  if (!finished)
    unblock();
  loader.join();
  result = future.get();
  return finished;
}

TEST(SampleLoaderHostileTest, FloatSamplesBeyondPlus24DbfsRefuseTheFile)
{
  const struct
  {
    float value;
    bool loads;
  } cases[] = {
      {1000.0f, false}, {1e30f, false}, {3e38f, false}, {-16.5f, false}, {16.0001f, false},
      {16.0f, true},    {-16.0f, true}, {3.0f, true},
  };
  TempDir dir;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value);
    RawWavFile wav;
    wav.formatTag = 3;
    wav.bitsPerSample = 32;
    wav.data = FloatBytes({0.1f, c.value, -0.2f});
    const std::string path = dir.file("loud.wav");
    ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(wav)));

    const mokan::SampleLoadResult result = mokan::LoadSample(path);
    if (c.loads)
    {
      ASSERT_TRUE(result.success) << result.errorMessage;
      EXPECT_EQ(result.sample.left, (std::vector<float>{0.1f, c.value, -0.2f}));
    }
    else
    {
      EXPECT_FALSE(result.success);
      EXPECT_EQ(result.errorMessage, kLevelText);
      EXPECT_TRUE(result.sample.left.empty());
    }
  }
}

TEST(SampleLoaderHostileTest, OnlyRegularFilesAreRead)
{
  TempDir dir;
  const std::string pipe = dir.file("pipe.wav");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = dir.file("folder.wav");
  std::filesystem::create_directory(folder);
  const std::string device = dir.file("device.wav");
  std::filesystem::create_symlink("/dev/zero", device);
  const std::string socketPath = dir.file("socket.wav");
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(server, 1), 0);

  for (const std::string& path : {pipe, folder, device, socketPath})
  {
    SCOPED_TRACE(path);
    EXPECT_EQ(mokan::GetAudioFileLoadError(path), kUnreadableText);
    mokan::SampleLoadResult result;
    // A pipe with no writer would hold a plain open() for ever; a writer's
    // open frees it if the load blocks.
    const bool finished = LoadsWithinAMinute(path, result, [&] {
      const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0)
        close(fd);
    });
    EXPECT_TRUE(finished) << "the load blocked";
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorMessage, OpenFailureText(path));
  }
  close(server);
}

TEST(SampleLoaderHostileTest, SampleRatesOutsideOneKilohertzTo768KilohertzAreRefused)
{
  const struct
  {
    std::uint32_t hz;
    bool loads;
  } wavCases[] = {
      {999, false}, {1000, true}, {768000, true}, {768001, false}, {2147483647u, false},
  };
  TempDir dir;
  for (const auto& c : wavCases)
  {
    SCOPED_TRACE(c.hz);
    RawWavFile wav;
    wav.sampleRate = c.hz;
    wav.data.assign(200, 0);
    const std::string path = dir.file("rate.wav");
    ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(wav)));
    const mokan::SampleLoadResult result = mokan::LoadSample(path);
    if (c.loads)
    {
      ASSERT_TRUE(result.success) << result.errorMessage;
      EXPECT_EQ(result.sample.sampleRate, static_cast<double>(c.hz));
    }
    else
    {
      EXPECT_EQ(result.errorMessage, RateText(c.hz));
    }
  }

  // AIFF keeps its rate as an 80-bit float, which may be infinite or not a
  // number; libsndfile turns those into a rate of 2^26 Hz.
  std::array<std::uint8_t, 10> infinity{0x7F, 0xFF, 0x80};
  std::array<std::uint8_t, 10> notANumber{0x7F, 0xFF, 0xC0};
  const struct
  {
    const char* name;
    std::array<std::uint8_t, 10> rate;
  } aiffCases[] = {{"infinity", infinity}, {"NaN", notANumber}, {"800 kHz", ExtendedFloatBytes(800000)}};
  for (const auto& c : aiffCases)
  {
    SCOPED_TRACE(c.name);
    RawAiffFile aiff;
    aiff.sampleRate = c.rate;
    aiff.samples.assign(100, 1000);
    const std::string path = dir.file("rate.aiff");
    ASSERT_TRUE(WriteBytesToFile(path, BuildRawAiff(aiff)));
    const mokan::SampleLoadResult result = mokan::LoadSample(path);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorMessage.rfind("Audio file sample rate out of range (", 0), 0u) << result.errorMessage;
  }

  // The same writer gives a loadable file at an ordinary rate.
  RawAiffFile ordinary;
  ordinary.sampleRate = ExtendedFloatBytes(44100);
  ordinary.samples.assign(100, 1000);
  const std::string path = dir.file("ordinary.aiff");
  ASSERT_TRUE(WriteBytesToFile(path, BuildRawAiff(ordinary)));
  const mokan::SampleLoadResult result = mokan::LoadSample(path);
  ASSERT_TRUE(result.success) << result.errorMessage;
  EXPECT_EQ(result.sample.sampleRate, 44100.0);
  EXPECT_EQ(result.sample.left.size(), 100u);
}

TEST(SampleLoaderHostileTest, HugeClaimedLengthsAreRefusedBeforeAnyBufferIsMade)
{
  TempDir dir;
  const double peakBefore = PeakMemoryMiB();
  const struct
  {
    const char* name;
    std::uint32_t hz;
    std::uintmax_t fileBytes;
    std::string text;
  } cases[] = {
      // 8-bit mono: one frame per byte. The files are sparse: holes, no disk.
      {"1 GiB at 48 kHz", 48000, std::uintmax_t{1} << 30, "Audio file too long (max 30 seconds at 48000 Hz)"},
      {"256 MiB claiming 2147483647 Hz", 2147483647u, std::uintmax_t{256} << 20, RateText(2147483647)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    RawWavFile wav;
    wav.sampleRate = c.hz;
    wav.bitsPerSample = 8;
    wav.announcedDataBytes = 0xFFFFFF00u;
    const std::string path = dir.file("huge.wav");
    ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(wav)));
    std::filesystem::resize_file(path, c.fileBytes);

    mokan::SampleLoadResult result;
    EXPECT_TRUE(LoadsWithinAMinute(path, result));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorMessage, c.text);
  }
  EXPECT_LT(PeakMemoryMiB() - peakBefore, 64.0) << "a buffer was sized from the header";
}

TEST(SampleLoaderHostileTest, FailingLoadsOnSeveralThreadsAtOnce)
{
  // libsndfile keeps the text of its last error in global buffers; loads that
  // fail at once on several threads write them together. Nothing of ours
  // reads them, and each load still gets its own text. A failed open closes
  // its descriptor once: closed twice, it could close another thread's file
  // opened under the same number in between.
  TempDir dir;
  const std::size_t descriptorsBefore = OpenDescriptors();
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i)
  {
    paths.push_back(dir.file("garbage" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(WriteBytesToFile(paths.back(), {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}));
  }
  std::vector<std::string> errors(paths.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < paths.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round)
        errors[t] = mokan::LoadSample(paths[t]).errorMessage;
    });
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t t = 0; t < paths.size(); ++t)
    EXPECT_EQ(errors[t], OpenFailureText(paths[t]));
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "no descriptor left open";
}

TEST(SampleLoaderHostileTest, ALoadStopsWhenCancelled)
{
  // 30 seconds of 48 kHz stereo float: read in pieces, asking between them.
  TempDir dir;
  RawWavFile wav;
  wav.formatTag = 3;
  wav.bitsPerSample = 32;
  wav.channels = 2;
  wav.sampleRate = 48000;
  wav.data.assign(std::size_t{30} * 48000 * 2 * 4, 0);
  const std::string path = dir.file("long.wav");
  ASSERT_TRUE(WriteBytesToFile(path, BuildRawWav(wav)));

  int asked = 0;
  const mokan::SampleLoadResult cancelled =
      mokan::LoadSample(path, mokan::CancelCheck([&asked] { return ++asked >= 3; }));
  EXPECT_FALSE(cancelled.success);
  EXPECT_TRUE(cancelled.sample.left.empty());
  EXPECT_EQ(asked, 3) << "asked before each piece, and not again once cancelled";

  int askedWhileLoading = 0;
  const mokan::SampleLoadResult loaded =
      mokan::LoadSample(path, mokan::CancelCheck([&askedWhileLoading] { return ++askedWhileLoading < 0; }));
  ASSERT_TRUE(loaded.success) << loaded.errorMessage;
  EXPECT_EQ(loaded.sample.left.size(), 1440000u);
  EXPECT_GT(askedWhileLoading, 10);
}

} // namespace
