// A JACK server with the dummy driver (no sound hardware), started for one test under a name of
// its own and stopped with it, and a JACK client of the test that listens to the application's
// outputs and plays MIDI notes into its input.
#pragma once

#include <jack/jack.h>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>

namespace mokan::test {

class JackServer
{
public:
  // Starts jackd; Running() tells whether it came up (the reason is in Log()).
  JackServer(int sampleRate, int periodFrames);
  ~JackServer(); // stops the server (SIGTERM, then SIGKILL) and waits for it
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  static bool Installed();
  bool Running() const { return mRunning; }
  const std::string& Name() const { return mName; }
  std::string Log() const;

private:
  std::string mName;
  std::string mLogPath;
  pid_t mPid = -1;
  bool mRunning = false;
};

class JackTestClient
{
public:
  explicit JackTestClient(const std::string& serverName);
  ~JackTestClient();
  JackTestClient(const JackTestClient&) = delete;
  JackTestClient& operator=(const JackTestClient&) = delete;

  bool Open() const { return mClient != nullptr; }
  // Connects a port of another client ("MOKAN:outport 0") to our audio input channel, or our MIDI
  // output to another client's MIDI input ("MOKAN MIDI:MIDI In").
  bool ListenTo(const char* outputPort, int channel);
  bool SendMidiTo(const char* inputPort);

  // A note-on goes out in the next period.
  void SendNoteOn(int note, int velocity) { mNoteToSend.store((note << 8) | velocity); }
  bool NoteSent() const { return mNoteToSend.load() == 0; }

  float Peak() const { return mPeak.load(); }
  void ResetPeak() { mPeak.store(0.f); }
  long long FramesHeard() const { return mFrames.load(); }

private:
  static int Process(jack_nframes_t nFrames, void* user);

  jack_client_t* mClient = nullptr;
  jack_port_t* mInputs[2] = {};
  jack_port_t* mMidiOut = nullptr;
  std::atomic<int> mNoteToSend{0};
  std::atomic<float> mPeak{0.f};
  std::atomic<long long> mFrames{0};
};

} // namespace mokan::test
