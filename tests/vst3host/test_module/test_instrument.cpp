// An instrument module for testing the wrapper in a real host:
// - when its processing is set up it starts two background jobs that outlive
//   the instance: one of the module's jobs, and one on the thread an export
//   writes its file on. Each waits until the file named by
//   MOKAN_TEST_JOB_MARKER with ".go" added exists, works a moment longer (the
//   export longer than the module's job, so that a wait for the module's job
//   alone does not cover it) and then writes a file: that name, and that name
//   with ".export" added. The module's exit must wait for both;
// - its editor has MOKAN's size and limits and an empty layout, so the
//   wrapper's view can be tested before MOKAN's editor exists;
// - its second parameter counts the idle ticks, so a host can see them.
#include "framework/base/IPlugPlugin.h"
#include "framework/graphics/IGraphics.h"
#include "framework/vst3/ModuleJobs.h"
#include "plugin/config.h"
#include "plugin/export_job_registry.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

iplug::Config MakeTestConfig()
{
  iplug::Config config;
  config.nParams = 2;
  config.nPresets = 1;
  config.channelIOStr = "0-2";
  config.pluginName = "MokanTestInstrument";
  config.productName = "MokanTestInstrument";
  config.mfrName = "Pelmor";
  config.vendorVersion = iplug::MakeVersion(0, 0, 1);
  config.uniqueID = iplug::FourCharCode("TsIn");
  config.mfrID = iplug::FourCharCode("PlMr");
  config.plugDoesMidiIn = true;
  config.plugType = iplug::kInstrument;
  config.plugHasUI = true;
  config.plugWidth = mokan::kEditorWidth;
  config.plugHeight = mokan::kEditorHeight;
  config.plugHostResize = true;
  config.plugMinWidth = 800;
  config.plugMaxWidth = 8192;
  config.plugMinHeight = 620;
  config.plugMaxHeight = 8192;
  return config;
}

class TestInstrument final : public iplug::Plugin
{
public:
  explicit TestInstrument(const iplug::InstanceInfo& info) : iplug::Plugin(info, MakeTestConfig())
  {
    GetParam(0)->InitDouble("Gain", 100.0, 0.0, 100.0, 0.01, "%");
    GetParam(1)->InitDouble("Idle Ticks", 0.0, 0.0, 1000000.0, 1.0, "", iplug::IParam::kFlagCannotAutomate);
    mMakeGraphicsFunc = [this] {
      return iplug::igraphics::MakeGraphics(*this, mokan::kEditorWidth, mokan::kEditorHeight, mokan::kEditorFps);
    };
    mLayoutFunc = [](iplug::igraphics::IGraphics*) {};
  }

  void OnIdle() override { GetParam(1)->Set(GetParam(1)->Value() + 1.0); }

  void OnReset() override
  {
    const char* marker = std::getenv("MOKAN_TEST_JOB_MARKER");
    if (marker == nullptr)
      return;
    const std::string go = std::string(marker) + ".go";
    auto writeMarkerAfterGo = [go](std::string path, std::chrono::milliseconds work) {
      return [go, path = std::move(path), work] {
        // Bounded, so a check that never says go cannot hang the module.
        for (int i = 0; i < 60000 && !std::ifstream(go).good(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(work);
        std::ofstream(path) << "done\n";
      };
    };
    iplug::ModuleJobs::Start(writeMarkerAfterGo(marker, std::chrono::milliseconds(100)));
    mokan::StartExportJobThread(writeMarkerAfterGo(std::string(marker) + ".export", std::chrono::milliseconds(500)));
  }
};

} // namespace

namespace iplug {

Plugin* MakePlug(const InstanceInfo& info)
{
  return new TestInstrument(info);
}

} // namespace iplug
