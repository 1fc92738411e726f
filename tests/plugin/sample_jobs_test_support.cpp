/*
 * Helpers for sample-job tests: a polling wait with a 60 s deadline, constant-valued WAV files and
 * their bytes, files whose reads are held until fed, and a headless editor whose shown text and
 * trim values can be read back. HeldSampleFile registers its path in one process-wide registry and
 * installs ReadSampleHoldingHeldFiles as the plug-in's file reader. A load of a registered path
 * then blocks until Feed writes the bytes, the HeldSampleFile is destroyed, the load is cancelled
 * or the deadline passes. Feed first waits for that load to block, so the HeldSampleFile must
 * exist before the load starts.
 */
#include "tests/plugin/sample_jobs_test_support.h"

#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "engine/sample_loader.h"
#include "plugin/control_tags.h"
#include "tests/support/test_audio_files.h"

#include <sndfile.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace mokan_test {

namespace {

// Shared by WaitUntil, Feed's wait for a load and a held read's wait.
constexpr auto kJobDeadline = std::chrono::seconds(60);

// A control that only shows the value of its parameter.
class ParamValueControl : public iplug::igraphics::IControl
{
public:
  ParamValueControl(const iplug::igraphics::IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx) {}
  void Draw(iplug::igraphics::IGraphics&) override {}
};

// Tags of the test editor's trim controls, above the editor's own tags.
constexpr int kTrimStartControlTag = 100;
// Used by OpenTestEditor to attach the controls and by ShownParamValue to find them again.
constexpr int kTrimEndControlTag = 101;

} // namespace

bool WaitForSampleJobs(MOKAN& plug)
{
  return WaitUntil([&plug] { return SampleJobsTestAccess::RunningJobs(plug) == 0; });
}

// Polls every millisecond and gives false only once the deadline has passed with the condition
// still false; a condition already true returns at once.
bool WaitUntil(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + kJobDeadline;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string WriteConstantWav(const mokan::test::TempDir& dir, const std::string& name, int frames, int rate,
                             int channels, float value)
{
  const std::string path = dir.file(name);
  const mokan::test::TestChannels data(static_cast<size_t>(channels),
                                       std::vector<float>(static_cast<size_t>(frames), value));
  // A failed write gives an empty path, which ConstantWavBytes then reads as an empty vector.
  if (!mokan::test::WriteTestAudioFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, data, rate))
    return {};
  return path;
}

std::vector<uint8_t> ConstantWavBytes(int frames, int rate, int channels, float value)
{
  const mokan::test::TempDir dir;
  const std::string path = WriteConstantWav(dir, "bytes.wav", frames, rate, channels, value);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct HeldSampleFile::State
{
  // loadWaiting is set by the reader when a load reaches the file; released is set by Feed or by
  // the destructor, and ends the reader's wait.
  bool loadWaiting = false;
  bool released = false;
};

namespace {

// The held files by path, and what their loads and feeds tell each other.
struct HeldFiles
{
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, std::shared_ptr<HeldSampleFile::State>> byPath;
  int cancelledLoads = 0;
};

// A function-local static, so every HeldSampleFile and every loader thread share one registry and
// one mutex.
HeldFiles& Held()
{
  static HeldFiles held;
  return held;
}

} // namespace

HeldSampleFile::HeldSampleFile(MOKAN& plug, const mokan::test::TempDir& dir, const std::string& name)
  : mPath(dir.file(name)), mState(std::make_shared<State>())
{
  SampleJobsTestAccess::SetSampleFileReader(plug, &ReadSampleHoldingHeldFiles);
  std::lock_guard<std::mutex> lock(Held().mutex);
  // A second HeldSampleFile for the same path replaces the entry, and loads then wait on the newer
  // one's state only.
  Held().byPath[mPath] = mState;
}

HeldSampleFile::~HeldSampleFile()
{
  std::lock_guard<std::mutex> lock(Held().mutex);
  // Releasing here means a load still waiting goes on to read whatever lies at the path.
  mState->released = true;
  Held().byPath.erase(mPath);
  Held().changed.notify_all();
}

bool HeldSampleFile::Feed(const std::vector<uint8_t>& bytes)
{
  HeldFiles& held = Held();
  {
    std::unique_lock<std::mutex> lock(held.mutex);
    // Nothing is written until a load waits, so the load never finds the file already fed; after
    // 60 s Feed gives false and writes nothing.
    if (!held.changed.wait_for(lock, kJobDeadline, [this] { return mState->loadWaiting; }))
      return false;
  }
  // Written outside the lock; released is set even when the write fails, so the load goes on and
  // reports its own read error.
  const bool written = mokan::test::WriteBytesToFile(mPath, bytes);
  std::lock_guard<std::mutex> lock(held.mutex);
  mState->released = true;
  held.changed.notify_all();
  return written;
}

mokan::SampleLoadResult ReadSampleHoldingHeldFiles(const std::string& path, const mokan::CancelCheck& cancelled)
{
  HeldFiles& held = Held();
  {
    std::unique_lock<std::mutex> lock(held.mutex);
    const auto it = held.byPath.find(path);
    if (it != held.byPath.end())
    {
      // This copy keeps the state alive if the destructor erases the entry while the load waits.
      const std::shared_ptr<HeldSampleFile::State> state = it->second;
      state->loadWaiting = true;
      held.changed.notify_all();
      // The cancellation is asked, not signalled, so the wait looks again
      // every millisecond.
      const auto deadline = std::chrono::steady_clock::now() + kJobDeadline;
      while (!state->released && !cancelled() && std::chrono::steady_clock::now() < deadline)
        held.changed.wait_for(lock, std::chrono::milliseconds(1));
      // Not released means cancelled or out of time; only cancelled loads are counted.
      if (!state->released)
      {
        held.cancelledLoads += cancelled() ? 1 : 0;
        mokan::SampleLoadResult notRead;
        notRead.errorMessage = "held file never fed";
        return notRead;
      }
    }
  }
  // Read outside the lock, so other held files are not blocked by this read.
  return mokan::LoadSample(path, cancelled);
}

int HeldLoadsCancelled()
{
  std::lock_guard<std::mutex> lock(Held().mutex);
  return Held().cancelledLoads;
}

void OpenTestEditor(MOKAN& plug)
{
  using namespace iplug::igraphics;
  plug.mMakeGraphicsFunc = [&plug] { return MakeGraphics(plug, 1024, 620, 60, 1.f); };
  plug.mLayoutFunc = [](IGraphics* ui) {
    // The layout may run again; the guard keeps the controls from being attached twice.
    if (ui->NControls() > 0)
      return;
    ui->AttachControl(new ITextControl(IRECT(0, 0, 400, 20), "No sample loaded"), kCtrlTagSampleName);
    ui->AttachControl(new ParamValueControl(IRECT(0, 20, 50, 70), kParamTrimStart), kTrimStartControlTag);
    ui->AttachControl(new ParamValueControl(IRECT(50, 20, 100, 70), kParamTrimEnd), kTrimEndControlTag);
  };
  plug.OpenHeadless();
}

std::string ShownSampleLine(MOKAN& plug)
{
  iplug::igraphics::IGraphics* ui = plug.GetUI();
  if (ui == nullptr)
    return {};
  auto* text = dynamic_cast<iplug::igraphics::ITextControl*>(ui->GetControlWithTag(kCtrlTagSampleName));
  return text != nullptr ? text->GetStr() : "";
}

double ShownParamValue(MOKAN& plug, int paramIdx)
{
  iplug::igraphics::IGraphics* ui = plug.GetUI();
  const int tag = paramIdx == kParamTrimStart ? kTrimStartControlTag : kTrimEndControlTag;
  iplug::igraphics::IControl* control = ui != nullptr ? ui->GetControlWithTag(tag) : nullptr;
  // Turns the control's normalized value back into the parameter's units; -1.0 when no editor or
  // control exists, and any index other than trim start reads the trim end control.
  return control != nullptr ? plug.GetParam(paramIdx)->FromNormalized(control->GetValue()) : -1.0;
}

} // namespace mokan_test
