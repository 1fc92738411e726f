#include "tests/plugin/sample_jobs_test_support.h"

#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/control_tags.h"
#include "tests/support/test_audio_files.h"

#include <sndfile.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace mokan_test {

namespace {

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
constexpr int kTrimEndControlTag = 101;

} // namespace

bool WaitForSampleJobs(MOKAN& plug)
{
  return WaitUntil([&plug] { return SampleJobsTestAccess::RunningJobs(plug) == 0; });
}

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

HeldSampleFile::HeldSampleFile(const mokan::test::TempDir& dir, const std::string& name)
  : mPath(dir.file(name))
{
  if (mkfifo(mPath.c_str(), 0600) != 0)
    mPath.clear();
}

HeldSampleFile::~HeldSampleFile()
{
  // A reader still waiting would block its job, and with it the plug-in's
  // destruction, for ever.
  if (!mFed && !mPath.empty())
    Feed({});
}

bool HeldSampleFile::Feed(const std::vector<uint8_t>& bytes)
{
  mFed = true;
  const auto deadline = std::chrono::steady_clock::now() + kJobDeadline;
  int fd = -1;
  // A non-blocking open for writing fails until a reader has the pipe open.
  while ((fd = open(mPath.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
  {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size_t written = 0;
  while (written < bytes.size())
  {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0)
      break;
    written += static_cast<size_t>(n);
  }
  close(fd);
  return written == bytes.size();
}

void OpenTestEditor(MOKAN& plug)
{
  using namespace iplug::igraphics;
  plug.mMakeGraphicsFunc = [&plug] { return MakeGraphics(plug, 1024, 620, 60, 1.f); };
  plug.mLayoutFunc = [](IGraphics* ui) {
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
  return control != nullptr ? plug.GetParam(paramIdx)->FromNormalized(control->GetValue()) : -1.0;
}

} // namespace mokan_test
