/*
 * Builds constant or ramped riser and hit buffers for the playback tests, and a PlayerRig that
 * owns a plug-in and the headless host driving it. Load stamps the riser and the sample with one
 * fresh version, hands both to the engine through the test access, and processes an empty block.
 * Tests then call NoteOn and RenderLeft on the rig.
 */
#include "tests/plugin/plugin_test_support.h"

namespace mokan_test {

std::shared_ptr<mokan::RiserData> MakeRiser(int frames, int riserFrames, int crossfadeHalfFrames, float value,
                                            int sampleVersion, double sampleRate)
{
  auto riser = std::make_shared<mokan::RiserData>();
  riser->left.assign(static_cast<size_t>(frames), value);
  riser->right.assign(static_cast<size_t>(frames), value);
  riser->sampleRate = sampleRate;
  riser->riserFrames = riserFrames;
  riser->crossfadeHalfFrames = crossfadeHalfFrames;
  // The tail is whatever follows the body: a 1300-frame buffer with a 1000-frame body has 300 tail
  // frames.
  riser->tailFrames = frames - riserFrames;
  riser->sampleVersion = sampleVersion;
  return riser;
}

// Frame i of both channels holds i * step: with step 0.0001, frame 10 reads 0.001.
std::shared_ptr<mokan::RiserData> MakeRampRiser(int frames, int riserFrames, int crossfadeHalfFrames,
                                                float step, int sampleVersion)
{
  auto riser = MakeRiser(frames, riserFrames, crossfadeHalfFrames, 0.0f, sampleVersion);
  for (int i = 0; i < frames; ++i)
  {
    riser->left[static_cast<size_t>(i)] = static_cast<float>(i) * step;
    riser->right[static_cast<size_t>(i)] = static_cast<float>(i) * step;
  }
  return riser;
}

std::shared_ptr<mokan::SampleData> MakeHit(int frames, float value)
{
  auto hit = std::make_shared<mokan::SampleData>();
  hit->left.assign(static_cast<size_t>(frames), value);
  hit->right.assign(static_cast<size_t>(frames), value);
  hit->sampleRate = 44100.0;
  hit->numChannels = 2;
  hit->filePath = "/samples/hit.wav";
  hit->fileName = "hit.wav";
  return hit;
}

PlayerRig::PlayerRig(double sampleRate, int blockSize)
  : plug(std::make_unique<MOKAN>(iplug::InstanceInfo{})), host(*plug)
{
  host.Reset(sampleRate, blockSize);
  // Fade-in is set to 0, so the riser plays at full level from its first frame unless a test sets
  // it.
  plug->GetParam(kParamFadeIn)->Set(0.0);
}

void PlayerRig::Load(std::shared_ptr<mokan::RiserData> riser, std::shared_ptr<mokan::SampleData> hit,
                     int startFrame, int endFrame)
{
  // Each Load takes the next version and writes it over whatever version the riser was made with,
  // so the riser and the pending sample always match.
  const int version = nextVersion++;
  riser->sampleVersion = version;
  // A negative endFrame selects the hit's whole length.
  const int end = endFrame < 0 ? static_cast<int>(hit->left.size()) : endFrame;
  MOKANTestAccess::SetPendingSample(*plug, std::move(hit), startFrame, end, version);
  MOKANTestAccess::PublishRiser(*plug, std::move(riser));
  host.ProcessBlock(0);
}

std::vector<double> PlayerRig::RenderLeft(int n)
{
  // at(0) is the left channel and throws if the render returned no channels.
  return host.Render(n).at(0);
}

} // namespace mokan_test
