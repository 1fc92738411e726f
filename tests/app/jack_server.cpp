/*
 * Starts a private jackd with the dummy driver for a single test and stops it again, and provides
 * a JACK client that measures the audio it hears and plays MIDI note-ons. JackServer spawns jackd
 * with its output sent to a log file, then polls until a probe client can connect or the child
 * exits. JackTestClient connects to that server by name, and its realtime Process callback shares
 * atomics with the test thread: the running peak, the total of frames heard, and one packed note
 * waiting to be sent.
 */
#include "tests/app/jack_server.h"

#include "tests/app/app_test_support.h"

#include <jack/midiport.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

extern char** environ;

namespace mokan::test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::milliseconds(10000);

// JackNoStartServer makes the open fail when the named server is absent, instead of starting a
// default one. JackServerName makes the last argument the server to use. The status is not read;
// callers check only for null.
jack_client_t* OpenClient(const std::string& serverName, const char* clientName)
{
  jack_status_t status;
  return jack_client_open(clientName, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                          serverName.c_str());
}

} // namespace

// Looks only for an executable at this fixed path.
bool JackServer::Installed() { return access("/usr/bin/jackd", X_OK) == 0; }

JackServer::JackServer(int sampleRate, int periodFrames)
{
  // A name no other test process uses, in this run or a parallel one, nor
  // one a server of an earlier process with the same (reused) id left
  // registered: the process id and the microsecond of the start. Short,
  // because JACK builds socket paths from it.
  static int counter = 0;
  const auto started = std::chrono::system_clock::now().time_since_epoch();
  // The modulo keeps the count to at most nine digits, so a name looks like
  // "mokan-test-4242-123456789-1". The counter keeps two servers of one process apart even within
  // the same microsecond.
  const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(started).count() % 1000000000;
  mName = "mokan-test-" + std::to_string(getpid()) + "-" + std::to_string(micros) + "-" + std::to_string(++counter);
  mLogPath = "/tmp/" + mName + ".log";
  std::vector<std::string> args = {"/usr/bin/jackd", "--no-realtime", "--name", mName,
                                   // A loaded test machine must not make the server drop its clients.
                                   "--timeout", "10000", "-d", "dummy",
                                   "-r", std::to_string(sampleRate), "-p", std::to_string(periodFrames)};
  // These pointers point into the strings of args, so args must outlive the posix_spawn call.
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads from /dev/null, writes stdout to a freshly truncated log, and sends stderr to
  // the same log, so Log() shows both streams.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int spawned = posix_spawn(&mPid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
  {
    // With no child, the destructor sends no signal and Running() stays false.
    mPid = -1;
    return;
  }

  // Each try either connects, reaps a child that has ended, or sleeps 50 ms, giving up after 20 s.
  // On timeout mPid stays set, so the destructor still ends the process.
  const auto end = std::chrono::steady_clock::now() + kStartTimeout;
  while (!mRunning && std::chrono::steady_clock::now() < end)
  {
    if (jack_client_t* probe = OpenClient(mName, "mokan-probe"))
    {
      jack_client_close(probe);
      mRunning = true;
    }
    else if (waitpid(mPid, nullptr, WNOHANG) == mPid)
    {
      mPid = -1; // it ended by itself
      return;
    }
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50)); // polling the server's start, bounded
  }
}

JackServer::~JackServer()
{
  if (mPid > 0)
  {
    kill(mPid, SIGTERM);
    // If WaitForChild does not report the exit within kStopTimeout, SIGKILL is sent and a blocking
    // waitpid reaps the child.
    if (!WaitForChild(mPid, kStopTimeout))
    {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }
  // Runs whether or not the spawn worked, so no log file is left in /tmp.
  unlink(mLogPath.c_str());
}

std::string JackServer::Log() const { return ReadFile(mLogPath); }

JackTestClient::JackTestClient(const std::string& serverName)
{
  mClient = OpenClient(serverName, "mokan-listener");
  if (!mClient)
    return;
  mInputs[0] = jack_port_register(mClient, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  mInputs[1] = jack_port_register(mClient, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  mMidiOut = jack_port_register(mClient, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  // JACK takes callbacks only before activation, so this call comes before jack_activate.
  jack_set_process_callback(mClient, &JackTestClient::Process, this);
  // Any failed port or activation leaves the client closed and null, so Open() is false and
  // ListenTo and SendMidiTo return false.
  if (!mInputs[0] || !mInputs[1] || !mMidiOut || jack_activate(mClient) != 0)
  {
    jack_client_close(mClient);
    mClient = nullptr;
  }
}

JackTestClient::~JackTestClient()
{
  if (mClient)
  {
    // Deactivating first stops Process calls before the client and the ports it reads go away.
    jack_deactivate(mClient);
    jack_client_close(mClient);
  }
}

bool JackTestClient::ListenTo(const char* outputPort, int channel)
{
  // channel indexes the two-element mInputs, so only 0 and 1 are valid.
  return mClient && jack_connect(mClient, outputPort, jack_port_name(mInputs[channel])) == 0;
}

bool JackTestClient::SendMidiTo(const char* inputPort)
{
  return mClient && jack_connect(mClient, jack_port_name(mMidiOut), inputPort) == 0;
}

int JackTestClient::Process(jack_nframes_t nFrames, void* user)
{
  auto* self = static_cast<JackTestClient*>(user);
  // The peak only grows across periods until ResetPeak stores 0. Both input channels feed one
  // shared maximum of absolute sample values.
  float peak = self->mPeak.load(std::memory_order_relaxed);
  for (jack_port_t* port : self->mInputs)
  {
    const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, nFrames));
    for (jack_nframes_t i = 0; i < nFrames; ++i)
      peak = std::max(peak, std::fabs(samples[i]));
  }
  self->mPeak.store(peak, std::memory_order_relaxed);
  self->mFrames.fetch_add(nFrames);

  void* midi = jack_port_get_buffer(self->mMidiOut, nFrames);
  // JACK expects a MIDI output buffer to be cleared in each cycle before events are written to it.
  jack_midi_clear_buffer(midi);
  // The note and velocity are packed as (note << 8) | velocity. SendNoteOn(60, 100) stores 15460,
  // which goes out as 0x90, 60, 100: a note-on on the first MIDI channel at frame 0. A zero means
  // nothing is pending.
  if (const int note = self->mNoteToSend.load(); note != 0)
  {
    const jack_midi_data_t event[3] = {0x90, static_cast<jack_midi_data_t>(note >> 8),
                                       static_cast<jack_midi_data_t>(note & 0x7F)};
    // Only a successful write clears the pending note; otherwise it is tried again in the next
    // period.
    if (jack_midi_event_write(midi, 0, event, 3) == 0)
      self->mNoteToSend.store(0);
  }
  return 0;
}

} // namespace mokan::test
