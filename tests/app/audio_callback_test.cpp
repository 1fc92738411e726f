// The host's audio callback is real-time code: with MIDI arriving from the MIDI thread's queue and
// the riser playing, it neither allocates memory nor takes a lock.
#include "tests/app/app_test_support.h"

#include "tests/support/realtime_counters.h"

#include <rtaudio/RtAudio.h>

namespace iplug {

struct IPlugAPPHostTestAccess
{
  static void StopAudio(IPlugAPPHost& host) { host.CloseAudio(); }
  // As RtAudio calls it: non-interleaved doubles, channel after channel.
  static void AudioCallback(IPlugAPPHost& host, double* output, unsigned int nFrames)
  {
    IPlugAPPHost::AudioCallback(output, nullptr, nFrames, 0.0, 0, &host);
  }
  // As RtMidi calls it, on the MIDI thread.
  static void MidiIn(IPlugAPPHost& host, std::vector<unsigned char>& message)
  {
    IPlugAPPHost::MidiCallback(0.0, &message, &host);
  }
};

} // namespace iplug

namespace {

using namespace mokan::test;
using iplug::IPlugAPPHostTestAccess;

#if MOKAN_COUNT_ALLOCATIONS

TEST(AudioCallback, NeitherAllocatesNorLocksWhileMidiArrivesAndTheRiserPlays)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app({.noIO = true, .settingsText = "[audio]\nsamplerate=44100\nbuffersize=512\n[midi]\ninchan=2\n"});
  iplug::IPlugAPPHost& host = *app.Host();
  app.Plug().LoadSampleFromFile(WriteHitFile(app.Folder().file("hit.wav")).c_str(), false);
  ASSERT_TRUE(app.PumpUntil([&] { return !app.Plug().HasPendingRender() && app.Plug().HasReadyPreviewExportData(); }));
  // From here this test is the audio thread.
  IPlugAPPHostTestAccess::StopAudio(host);

  std::vector<unsigned char> noteOn = {0x91, 60, 100};       // channel 2: the one chosen
  std::vector<unsigned char> otherChannel = {0x90, 61, 100}; // channel 1: filtered out
  std::vector<unsigned char> controller = {0xB1, 1, 90};
  std::vector<unsigned char> noteOff = {0x81, 60, 0};
  std::vector<double> buffer(2 * 512);
  const long long deliveredBefore = host.MidiMessagesDelivered();
  double peak = 0.0;
  int allocations = 0;
  int locks = 0;
  {
    CountingScope scope;
    for (int block = 0; block < 120; ++block)
    {
      if (block == 0)
      {
        IPlugAPPHostTestAccess::MidiIn(host, otherChannel);
        IPlugAPPHostTestAccess::MidiIn(host, noteOn);
      }
      if (block == 10)
        IPlugAPPHostTestAccess::MidiIn(host, controller);
      if (block == 110)
        IPlugAPPHostTestAccess::MidiIn(host, noteOff);
      IPlugAPPHostTestAccess::AudioCallback(host, buffer.data(), 512);
      for (double sample : buffer)
        peak = std::max(peak, std::fabs(sample));
    }
    allocations = scope.Allocations();
    locks = scope.Locks();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(locks, 0);
  EXPECT_GT(peak, 0.01) << "the riser played in both channels' buffer";
  EXPECT_EQ(host.MidiMessagesDelivered() - deliveredBefore, 3) << "the message on another channel was dropped";
}

#else

TEST(AudioCallback, NeitherAllocatesNorLocksWhileMidiArrivesAndTheRiserPlays)
{
  GTEST_SKIP() << "the sanitizer's allocator and lock interceptors cannot be replaced";
}

#endif

} // namespace
