// The application on real devices: a JACK server with the dummy driver as the audio device, and a
// virtual MIDI port (JACK MIDI; the ALSA sequencer where the machine has one) that a note is sent
// to. The riser must play: the test's own JACK client hears it.
#include "tests/app/app_test_support.h"
#include "tests/app/jack_server.h"

#include "framework/app/AppMenuLayer.h"
#include "framework/app/AppSettings.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IMessageBoxOverlay.h"

#include <rtmidi/RtMidi.h>

#include <unistd.h>

#include <filesystem>

namespace {

using namespace mokan::test;

constexpr int kServerRate = 48000;

#define MOKAN_START_JACK(server)                                                                         \
  if (!JackServer::Installed())                                                                          \
    GTEST_SKIP() << "jackd is not installed (scripts/setup.sh installs jackd2)";                         \
  JackServer server(kServerRate, 256);                                                                   \
  ASSERT_TRUE(server.Running()) << "jackd did not start:\n" << server.Log();                             \
  ScopedEnv jackServerName("JACK_DEFAULT_SERVER", server.Name().c_str())

bool RiserReady(AppHarness& app)
{
  return !app.Plug().HasPendingRender() && app.Plug().HasReadyPreviewExportData();
}

TEST(RealDevices, JackAudioAndJackMidiPlayTheRiserOnANote)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  MOKAN_START_JACK(server);
  // No settings file: the first driver with an output is JACK, and MIDI follows it.
  AppHarness app({.noIO = false, .settingsText = ""});
  iplug::IPlugAPPHost& host = *app.Host();
  ASSERT_TRUE(host.IsStreamRunning()) << host.GetLastAudioError();
  EXPECT_FALSE(host.IsSilentDriverRunning());
  EXPECT_TRUE(host.IsMidiInputOpen());
  EXPECT_EQ(app.Plug().GetSampleRate(), kServerRate);
  EXPECT_EQ(app.Editor()->NMessageBoxes(), 0);

  iplug::AppSettings stored;
  ASSERT_EQ(iplug::ReadSettingsFile(app.SettingsPath(), stored), iplug::ESettingsRead::kRead);
  EXPECT_EQ(stored.audioDriver, "jack") << "the settings file records the driver chosen";

  JackTestClient listener(server.Name());
  ASSERT_TRUE(listener.Open());
  ASSERT_TRUE(listener.ListenTo("MOKAN:outport 0", 0));
  ASSERT_TRUE(listener.ListenTo("MOKAN:outport 1", 1));
  ASSERT_TRUE(listener.SendMidiTo("MOKAN MIDI:MIDI In"));

  app.Plug().LoadSampleFromFile(WriteHitFile(app.Folder().file("hit.wav")).c_str(), false);
  ASSERT_TRUE(app.PumpUntil([&] { return RiserReady(app); })) << "the audio callback took up no riser";

  // Silence until the note: a few periods heard, nothing in them.
  const long long heard = listener.FramesHeard();
  ASSERT_TRUE(app.PumpUntil([&] { return listener.FramesHeard() > heard + 4096; }));
  EXPECT_EQ(listener.Peak(), 0.f);

  const long long blocksBefore = host.BlocksProcessed();
  // The note goes out again every few seconds until it arrives: a loaded machine may make the JACK
  // graph skip a cycle, but a MIDI path that works delivers one of them.
  int notesSent = 0;
  auto lastSend = std::chrono::steady_clock::now() - std::chrono::seconds(10);
  ASSERT_TRUE(app.PumpUntil([&] {
    if (host.MidiMessagesDelivered() > 0)
      return true;
    if (std::chrono::steady_clock::now() - lastSend > std::chrono::seconds(3))
    {
      listener.SendNoteOn(60, 110);
      lastSend = std::chrono::steady_clock::now();
      ++notesSent;
    }
    return false;
  }))
      << notesSent << " notes sent, "
      << "none reached the plug-in; the last one left: " << listener.NoteSent() << ", frames heard "
      << listener.FramesHeard() << "\nserver log:\n" << server.Log();
  ASSERT_TRUE(app.PumpUntil([&] { return listener.Peak() > 0.01f; })) << "the riser was not heard";
  EXPECT_GT(host.BlocksProcessed(), blocksBefore);
}

TEST(RealDevices, PreferencesOkReopensTheDevicesAndRecordsTheChoice)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  MOKAN_START_JACK(server);
  AppHarness app({.noIO = false, .settingsText = "[audio]\ndriver=jack\nbuffersize=512\n[midi]\nindev=\n"});
  iplug::IPlugAPPHost& host = *app.Host();
  ASSERT_TRUE(host.IsStreamRunning()) << host.GetLastAudioError();
  EXPECT_FALSE(host.IsMidiInputOpen()) << "no MIDI input was chosen";

  iplug::AppMenuLayer& menu = *host.GetMenuLayer();
  menu.OpenPreferences();
  iplug::PreferencesForm& form = *menu.GetPreferencesForm();
  // The JACK server's device is offered, and its one rate.
  ASSERT_EQ(form.Choices(iplug::PreferencesForm::kOutputDevice).size(), 2u);
  EXPECT_EQ(form.Choices(iplug::PreferencesForm::kOutputDevice)[1].value, "system");
  form.Select(iplug::PreferencesForm::kOutputDevice, 1);
  for (size_t i = 0; i < form.Choices(iplug::PreferencesForm::kMidiInput).size(); ++i)
    if (form.Choices(iplug::PreferencesForm::kMidiInput)[i].value == iplug::kVirtualMidiInput)
      form.Select(iplug::PreferencesForm::kMidiInput, static_cast<int>(i));
  menu.ClosePreferences(true);

  EXPECT_TRUE(host.IsStreamRunning()) << host.GetLastAudioError();
  EXPECT_TRUE(host.IsMidiInputOpen());
  EXPECT_EQ(app.Editor()->NMessageBoxes(), 0);
  iplug::AppSettings stored;
  ASSERT_EQ(iplug::ReadSettingsFile(app.SettingsPath(), stored), iplug::ESettingsRead::kRead);
  EXPECT_EQ(stored.audioDriver, "jack");
  EXPECT_EQ(stored.outputDevice, "system");
  EXPECT_EQ(stored.midiInput, iplug::kVirtualMidiInput);
}

// A start where no device can be opened: the audio error is shown, the application runs on
// silently, and the settings keep the driver the user chose, "automatic" (empty) included, so a
// later start looks for a device again.
TEST(RealDevices, AStartWithoutADeviceShowsItsErrorRunsOnSilentlyAndKeepsTheChosenDriver)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  // A JACK server and a PulseAudio server that do not exist.
  ScopedEnv jackServerName("JACK_DEFAULT_SERVER", "mokan-test-no-such-server");
  ScopedEnv pulseServer("PULSE_SERVER", "unix:/nonexistent/mokan-test-no-such-server");
  const struct
  {
    const char* what;
    std::string settingsText; // empty: no settings file
    const char* driver;
  } cases[] = {
      {"JACK chosen", "[audio]\ndriver=jack\n[midi]\nindev=\n", "jack"},
      {"automatic", "[audio]\ndriver=\n[midi]\nindev=\n", ""},
      {"no settings file: automatic, and the file is written", "", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    AppHarness app({.noIO = false, .settingsText = c.settingsText});
    iplug::IPlugAPPHost& host = *app.Host();
    for (const std::string& driver : host.AudioDriverNames())
      if (!host.OutputDeviceNames(driver).empty())
        GTEST_SKIP() << "this machine has an audio output device (" << driver << ")";
    EXPECT_FALSE(host.IsStreamRunning());
    EXPECT_FALSE(host.GetLastAudioError().empty());
    ASSERT_NE(app.Editor()->GetMessageBox(), nullptr);
    EXPECT_EQ(app.Editor()->GetMessageBox()->GetTitle(), "Audio Error");
    EXPECT_NE(app.Editor()->GetMessageBox()->GetText().find(host.GetLastAudioError()), std::string::npos)
        << "the box carries RtAudio's text";

    EXPECT_EQ(host.GetSettings().audioDriver, c.driver);
    iplug::AppSettings stored;
    ASSERT_EQ(iplug::ReadSettingsFile(app.SettingsPath(), stored), iplug::ESettingsRead::kRead);
    EXPECT_EQ(stored.audioDriver, c.driver) << "settings.ini:\n" << ReadFile(app.SettingsPath());

    // Without sound, risers still render.
    EXPECT_TRUE(host.IsSilentDriverRunning());
    app.Plug().LoadSampleFromFile(WriteHitFile(app.Folder().file("hit.wav")).c_str(), false);
    EXPECT_TRUE(app.PumpUntil([&] { return RiserReady(app); }));
  }
}

TEST(RealDevices, AlsaSequencerVirtualPortTakesNotes)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  if (access("/dev/snd/seq", R_OK | W_OK) != 0)
    GTEST_SKIP() << "this machine has no ALSA sequencer (/dev/snd/seq); the JACK MIDI path is tested instead";
  MOKAN_START_JACK(server);
  AppHarness app({.noIO = false, .settingsText = "[audio]\ndriver=jack\n[midi]\ndriver=alsa\nindev=virtual\n"});
  iplug::IPlugAPPHost& host = *app.Host();
  ASSERT_TRUE(host.IsMidiInputOpen());

  RtMidiOut keyboard(RtMidi::LINUX_ALSA, "mokan-test-keyboard");
  int port = -1;
  for (unsigned int i = 0; i < keyboard.getPortCount(); ++i)
    if (keyboard.getPortName(i).rfind("MOKAN MIDI", 0) == 0)
      port = static_cast<int>(i);
  ASSERT_GE(port, 0) << "the virtual port is not listed";
  keyboard.openPort(static_cast<unsigned int>(port));
  const std::vector<unsigned char> noteOn = {0x90, 64, 100};
  keyboard.sendMessage(&noteOn);
  EXPECT_TRUE(app.PumpUntil([&] { return host.MidiMessagesDelivered() > 0; }));
}

} // namespace
