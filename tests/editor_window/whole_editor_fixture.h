// MOKAN's whole editor in a real window under X, drawn by NanoVG, with the
// plug-in in a headless host at 48 kHz and 120 beats per minute: a kick can
// be loaded and played, and the window's pixels captured, checked and saved
// as PNG pictures in the build folder.
#pragma once

#include <gtest/gtest.h>

#include "framework/base/HeadlessHost.h"
#include "framework/graphics/IGraphics.h"
#include "framework/platform/X11PlatformWindow.h"
#include "plugin/MOKAN.h"
#include "tests/editor_window/pixel_checks.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace editortest {

constexpr int kEditorRate = 48000;

// Half a second of a kick: a falling sine with a fast decay, a little wider
// on the right, written as a 24-bit stereo WAV file; empty when it cannot be.
std::string WriteKick(const mokan::test::TempDir& dir);

class WholeEditorTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the kick by dropping it on the waveform, lets the engine render its
  // riser and the player take both up, and shows them.
  void LoadKick();
  // Plays a note until the playhead stands at about fraction of the riser.
  void PlayTo(double fraction);

  // Draws the whole window and reads it back.
  void Capture();
  Rgb At(int x, int y) const { return Frame{mPixels, mWidth}.At(x, y); }
  template <size_t N>
  void Check(const PixelPoint (&points)[N]) const
  {
    CheckPixels(Frame{mPixels, mWidth}, points);
  }
  // The captured window, or a part of it, as MOKAN_PICTURE_DIR/name.png.
  void Save(const std::string& name) const;
  void Save(const std::string& name, int left, int top, int width, int height, int zoom = 1) const;

  mokan::test::TempDir dir;
  MOKAN plug{iplug::InstanceInfo{}};
  iplug::HeadlessHost host{plug};
  iplug::igraphics::IGraphics* mGraphics = nullptr;
  iplug::igraphics::X11PlatformWindow* mWindow = nullptr;
  std::vector<std::uint8_t> mPixels;
  int mWidth = 0;  // of the captured window
  int mHeight = 0;
};

} // namespace editortest
