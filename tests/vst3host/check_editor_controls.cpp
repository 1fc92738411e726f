// MOKAN's editor as the host's window shows it: the 36 tagged controls, each
// found at the rectangle of the editor's layout by what it draws there (the
// invisible drop target and the empty status line by showing what lies
// beneath them), read back from the X server; then a WAV file dragged onto
// the window by the XDND protocol, as a file manager drops one, loads and
// its riser appears in the waveform.
#include "check_editor_controls.h"
#include "editor_host.h"

#include "editor/layout_geometry.h"
#include "tests/editor_window/png_file.h"
#include "editor/palette.h"
#include "plugin/control_tags.h"
#include "test_sample.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>

#include <cstdlib>
#include <string>
#include <vector>

// After the project's headers: Xlib's macros clash with names declared there.
#include "tests/platform/xdnd_drag_source.h"

#include <X11/Xutil.h>

namespace vst3host {

namespace {

using iplug::igraphics::IColor;
using iplug::igraphics::IRECT;
using namespace mokan::gui;
using Rgb = std::array<int, 3>;


Rgb Of(const IColor& c) { return {c.R, c.G, c.B}; }

Rgb Over(const IColor& src, const Rgb& dst)
{
  const double a = src.A / 255.0;
  return {static_cast<int>(src.R * a + dst[0] * (1 - a) + 0.5), static_cast<int>(src.G * a + dst[1] * (1 - a) + 0.5),
          static_cast<int>(src.B * a + dst[2] * (1 - a) + 0.5)};
}

// A disabled button's colours: red, green and blue 63 lower.
Rgb Dimmed(const IColor& c) { return {std::max(0, c.R - 63), std::max(0, c.G - 63), std::max(0, c.B - 63)}; }

// The plug-in's window as the X server holds it.
class WindowPixels
{
public:
  bool Grab(Display* display, Window window)
  {
    WindowImage image;
    if (!GrabWindowImage(display, window, image))
      return false;
    mWidth = image.width;
    mHeight = image.height;
    mPixels.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i)
    {
      const unsigned long p = image.pixels[i];
      mPixels[i] = {Channel(p, image.redMask), Channel(p, image.greenMask), Channel(p, image.blueMask)};
    }
    return true;
  }

  // Writes the window as a PNG file, for a person to look at.
  bool Save(const std::string& path) const
  {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(mPixels.size() * 4);
    for (const Rgb& p : mPixels)
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]),
                               static_cast<std::uint8_t>(p[2]), 255});
    return !mPixels.empty() && editortest::WritePngCrop(path, rgba, mWidth, 0, 0, mWidth, mHeight);
  }

  // The distance of the pixel closest to expected in the area (inclusive).
  int Closest(const IRECT& area, const Rgb& expected) const
  {
    int best = 1 << 30;
    for (int y = std::max(0, static_cast<int>(area.T)); y <= std::min(mHeight - 1, static_cast<int>(area.B)); ++y)
      for (int x = std::max(0, static_cast<int>(area.L)); x <= std::min(mWidth - 1, static_cast<int>(area.R)); ++x)
      {
        const Rgb& got = mPixels[static_cast<size_t>(y) * mWidth + x];
        best = std::min(best, std::max({std::abs(got[0] - expected[0]), std::abs(got[1] - expected[1]),
                                        std::abs(got[2] - expected[2])}));
      }
    return best;
  }

private:
  static int Channel(unsigned long pixel, unsigned long mask)
  {
    if (mask == 0)
      return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
      ++shift;
    return static_cast<int>((pixel & mask) >> shift) & 255;
  }

  int mWidth = 0;
  int mHeight = 0;
  std::vector<Rgb> mPixels;
};

// What one control shows somewhere in an area of its rectangle.
struct Look
{
  int tag;
  const char* what;
  IRECT area; // window coordinates at 1024 x 620
  Rgb expected;
  int tolerance;
};

std::vector<Look> EmptyEditorLooks()
{
  const Rgb header = Of(kColorHeaderBg);
  const Rgb card = Of(kColorWaveformBg);
  const Rgb pill = Over(kColorDark.WithAlpha(209), card);
  return {
      {kCtrlTagDropTarget, "drop target: nothing, the window background", {613, 400, 613, 400}, Of(kColorDark), 0},
      {kCtrlTagHeaderPanel, "header panel", {350, 5, 350, 5}, header, 0},
      {kCtrlTagWaveformCard, "waveform card", {6, 150, 7, 150}, card, 0},
      {kCtrlTagWaveform, "waveform: the hint", {300, 140, 720, 158}, Of(kColorTextSecondary), 40},
      {kCtrlTagTransportBar, "transport pill", {427, 216, 429, 218}, pill, 2},
      {kCtrlTagPreviewPlay, "play, disabled: a dimmed gold triangle", {460, 210, 480, 224}, Dimmed(kColorGold), 8},
      {kCtrlTagPreviewStop, "stop, disabled: a dimmed blue square", {545, 210, 559, 224}, Dimmed(kColorBlue), 8},
      {kCtrlTagRiserCard, "riser card", {30, 540, 30, 540}, Of(kColorDarkGrey), 0},
      {kCtrlTagHitCard, "hit card", {640, 540, 640, 540}, Of(kColorDarkGrey), 0},
      {kCtrlTagFooterPanel, "footer panel", {350, 600, 350, 600}, header, 0},
      {kCtrlTagTitle, "title", {10, 12, 140, 42}, Of(kColorGold), 2},
      {kCtrlTagLoadButton, "LOAD SAMPLE: gold frame and label", {413, 15, 571, 47}, Of(kColorGold), 12},
      {kCtrlTagExportButton, "export, disabled: a dimmed blue arrow", {585, 20, 605, 42}, Dimmed(kColorBlue), 40},
      {kCtrlTagStatus, "status line: empty over the header", {640, 30, 660, 42}, header, 0},
      {kCtrlTagSampleName, "sample line", {830, 15, 1015, 32}, Of(kColorTextPrimary), 40},
      {kCtrlTagBpm, "tempo", {930, 34, 1015, 50}, Of(kColorTextSecondary), 40},
      {kCtrlTagVersion, "version", {940, 580, 1015, 605}, Of(kColorTextPrimary), 40},
      {kCtrlTagMasterVolumeLabel, "volume label", {30, 576, 100, 592}, Of(kColorTextPrimary), 40},
      {kCtrlTagMasterVolumeValue, "volume value", {150, 576, 200, 592}, Of(kColorTextSecondary), 40},
      {kCtrlTagMasterVolume, "volume slider", {30, 598, 210, 607}, Of(kColorGold), 8},
      {kCtrlTagMidiIndicator, "MIDI light: dark dot", {511, 591, 513, 593}, Over(kColorBlue.WithAlpha(38), header), 3},
      {kCtrlTagRiserTitle, "riser title", {12, 248, 140, 264}, Of(kColorGold), 30},
      {kCtrlTagStutterRate, "RATE knob", {64, 300, 157, 383}, {122, 104, 40}, 3},
      {kCtrlTagStutterDepth, "DEPTH knob", {261, 300, 354, 383}, {122, 104, 40}, 3},
      {kCtrlTagRiserVolume, "riser VOLUME knob", {458, 300, 551, 383}, {122, 104, 40}, 3},
      {kCtrlTagOfflineTitle, "offline title", {12, 392, 80, 406}, Of(kColorSteel), 30},
      {kCtrlTagLush, "LUSH knob", {42, 440, 100, 491}, {106, 112, 120}, 3},
      {kCtrlTagRiserLength, "LENGTH knob", {160, 440, 218, 491}, {106, 112, 120}, 3},
      {kCtrlTagFadeIn, "FADE IN knob", {278, 440, 336, 491}, {106, 112, 120}, 3},
      {kCtrlTagRiserRelease, "release knob", {397, 440, 455, 491}, {106, 112, 120}, 3},
      {kCtrlTagStretchQuality, "quality switch: steel frame", {520, 445, 570, 470}, Of(kColorSteel), 20},
      {kCtrlTagHitTitle, "hit title", {624, 248, 660, 264}, Of(kColorBlue), 30},
      {kCtrlTagHitVolume, "hit VOLUME knob", {771, 300, 864, 383}, {40, 74, 122}, 3},
      {kCtrlTagHitPreview, "hit preview: its background", {629, 391, 631, 393}, {10, 16, 26}, 1},
      {kCtrlTagLogo, "logo: gold bars", {911, 472, 989, 550}, Of(kColorGold), 30},
      {kCtrlTagDonateButton, "DONATE: blue frame and label", {639, 498, 768, 523}, Of(kColorBlue), 12},
  };
}

bool LooksMatch(const WindowPixels& pixels, const std::vector<Look>& looks, std::string* failures)
{
  bool all = true;
  for (const Look& look : looks)
  {
    const int distance = pixels.Closest(look.area, look.expected);
    if (distance > look.tolerance)
    {
      all = false;
      if (failures != nullptr)
        *failures += std::string(failures->empty() ? "" : "; ") + look.what + " (off by " + std::to_string(distance) + ")";
    }
  }
  return all;
}

bool StateNamesFile(LoadedPlugin& plugin, const std::string& path)
{
  const juce::MemoryBlock state = plugin.RawState();
  const std::string bytes(static_cast<const char*>(state.getData()), state.getSize());
  return bytes.find(path) != std::string::npos;
}

} // namespace

void CheckEditorControlsAndDrop(CheckReport& report, _XDisplay* display, unsigned long pluginWindow, LoadedPlugin& plugin,
                                const std::function<bool(const std::function<bool()>&)>& runUntil)
{
  // Every look is inside the rectangle the layout gives its control.
  const mokan::ControlRects rects = mokan::ComputeControlRects(1024, 620);
  const std::vector<Look> looks = EmptyEditorLooks();
  int tagsSeen = 0;
  std::vector<bool> seen(kNumCtrlTags, false);
  for (const Look& look : looks)
  {
    const IRECT& r = rects[static_cast<size_t>(look.tag)];
    report.Expect(look.area.L >= r.L && look.area.R < r.R && look.area.T >= r.T && look.area.B < r.B,
                  std::string("the place looked at lies inside the control: ") + look.what);
    if (!seen[static_cast<size_t>(look.tag)])
      ++tagsSeen;
    seen[static_cast<size_t>(look.tag)] = true;
  }
  report.ExpectEq(tagsSeen, static_cast<int>(kNumCtrlTags), "tagged controls looked for");

  // Windows of other tests on the same server may cover the host's window for
  // a moment: look until every control shows.
  WindowPixels pixels;
  std::string failures;
  const bool found = runUntil([&] {
    failures.clear();
    return pixels.Grab(display, pluginWindow) && LooksMatch(pixels, looks, &failures);
  });
  report.Expect(found, "the 36 tagged controls show at their places" + (found ? std::string() : ": " + failures));

  // A WAV file dropped on the header, where only the drop target takes it.
  TempFolder folder;
  const std::string path = folder.Path() + "/kick.wav";
  if (!report.Expect(WriteSineWav(path, 48000, 0.5, 110.0, 0.8), "a WAV file to drop is written"))
    return;
  mokan::test::DragSource source("file://" + path + "\r\n");
  source.Enter(pluginWindow, {"text/uri-list"});
  source.Position(pluginWindow, 350, 30);
  const bool accepted = runUntil([&] {
    source.Pump();
    return source.status.has_value();
  });
  report.Expect(accepted && (source.status->flags & 1) == 1, "the window accepts the dragged file");
  source.Drop(pluginWindow);
  const bool finished = runUntil([&] {
    source.Pump();
    return source.finished.has_value();
  });
  report.Expect(finished && (source.finished->flags & 1) == 1, "the drop is reported as done");

  // The plug-in loads it, renders its riser and, between blocks the host
  // processes, takes both up; the editor's next ticks show them.
  juce::AudioBuffer<float> buffer(2, 512);
  juce::MidiBuffer midi;
  const IRECT riserArea = rects[kCtrlTagWaveform].GetPadded(-2.f);
  const bool loaded = runUntil([&] { return StateNamesFile(plugin, path); });
  report.Expect(loaded, "the saved state names the dropped file");
  bool grabbed = false;
  int goldDistance = -1;
  int blueDistance = -1;
  const bool shown = runUntil([&] {
    buffer.clear();
    plugin.Instance().processBlock(buffer, midi);
    grabbed = pixels.Grab(display, pluginWindow);
    goldDistance = grabbed ? pixels.Closest(riserArea, Of(kColorGold)) : -1;
    blueDistance = grabbed ? pixels.Closest(riserArea, Of(kColorBlue)) : -1;
    return grabbed && goldDistance <= 8 && blueDistance <= 8;
  });
  report.Expect(shown, "the waveform shows the dropped file's riser (gold) and hit (blue)" +
                           (shown ? std::string()
                                  : ": last grab " + std::string(grabbed ? "made" : "failed") + ", gold off by " +
                                        std::to_string(goldDistance) + ", blue off by " + std::to_string(blueDistance)));

  // The editor as this host shows it, kept for a person to look at (also
  // when the check failed, to see what the host showed instead).
  std::error_code ignored;
  std::filesystem::create_directories(MOKAN_PICTURE_DIR, ignored);
  const std::string picture = std::string(MOKAN_PICTURE_DIR) + "/vst3host_editor_loaded_1024x620" +
                              (shown ? "" : "_failed") + ".png";
  report.Expect(pixels.Save(picture) && shown, "the host's picture of the editor is saved as " + picture);
}

} // namespace vst3host
