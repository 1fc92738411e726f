// A whole editor in a real window: an IGraphics with one control of each kind opened through the
// platform services, drawn by NanoVG and read back, fed with input, drops and resizes under X.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/core/WDL_String.h"
#include "framework/graphics/IControls.h"
#include "framework/graphics/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/platform/PlatformServices.h"
#include "framework/platform/X11GLWindow.h"
#include "framework/platform/X11PlatformWindow.h"
#include "resources/EmbeddedResources.h"
#include "tests/platform/x_test_support.h"
#include "tests/platform/xdnd_drag_source.h"
#include "tests/support/temp_dir.h"

#include <X11/keysym.h>

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

namespace iplug::igraphics {
namespace {

using mokan::test::DragSource;
using mokan::test::InputSender;
using Rgb = std::array<int, 3>;

// Colours are given alpha first, then red, green and blue; only those last three are compared with
// captured pixels by Of.
const IColor kDark(255, 10, 16, 10);
const IColor kGold(255, 255, 204, 83);
const IColor kBlue(255, 68, 144, 252);
const IColor kDarkGrey(255, 34, 45, 66);
const IColor kSteel(255, 160, 174, 192);

// A stand-in for the desktop's file dialog program in folder: it answers
// /x/chosen.wav at once. Returns its path.
std::string WriteDialogThatChoosesAFile(const mokan::test::TempDir& folder)
{
  // The file written here is a shell script that prints one fixed path and exits.
  const std::string program = folder.file("zenity");
  {
    // The inner braces close the stream, so the script is fully written before chmod makes it
    // executable and a dialog call runs it.
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s\\n' /x/chosen.wav\n";
  }
  chmod(program.c_str(), 0755);
  return program;
}

// Tags passed to AttachControl so tests can find each control with Control<T>(tag); the values
// count up from 0.
enum Tags
{
  kPanel,
  kCard,
  kTitle,
  kLogo,
  kButton,
  kKnob,
  kSlider,
  kTabs,
  kDropArea
};

// Remembers what was dropped on it; draws nothing.
class DropRecorder : public IControl
{
public:
  using IControl::IControl;
  void Draw(IGraphics&) override {}
  // Each dropped path is appended in arrival order, and AcceptsDrops makes the control a drop
  // target.
  void OnDrop(const char* path) override { drops.emplace_back(path); }
  bool AcceptsDrops() const override { return true; }
  std::vector<std::string> drops;
};

// A style that draws only the widget, with no label, value text or shadows, using the given
// colours for the slots kFG, kPR, kFR and kX1.
IVStyle Bare(const IColor& fg, const IColor& pressed, const IColor& frame, const IColor& extra)
{
  return DEFAULT_STYLE.WithShowLabel(false)
      .WithShowValue(false)
      .WithDrawShadows(false)
      .WithColor(kFG, fg)
      .WithColor(kPR, pressed)
      .WithColor(kFR, frame)
      .WithColor(kX1, extra);
}

class TestEditor : public IGEditorDelegate
{
public:
  // Parameter 1 starts at its maximum of 10, so the knob is drawn full. Parameter 0 starts at 50
  // of 0..100, the slider's halfway point. Parameter 2 starts at its first item, so the first tab
  // is selected.
  TestEditor() : IGEditorDelegate(3)
  {
    GetParam(0)->InitDouble("Volume", 50., 0., 100., 0.1, "%");
    GetParam(1)->InitDouble("Rate", 10., 0., 10., 0.1, "Hz");
    GetParam(2)->InitEnum("Quality", 0, {"HIGH", "LOW"});
    mMakeGraphicsFunc = [this] { return MakeGraphics(*this, 1024, 620, 60, 1.f); };
    mLayoutFunc = [this](IGraphics* g) { Layout(*g); };
    // The fonts embedded in the test program.
    mLocateResourceFunc = [](const char* fileName) {
      // Looks the name up among the embedded files; a miss gives an empty IResourceData.
      const EmbeddedResource* font = LocateResource(fileName);
      return font ? IResourceData{font->data, static_cast<int>(font->size)} : IResourceData{};
    };
  }

  int layouts = 0;
  int buttonPresses = 0;
  bool regularLoaded = false;
  bool boldLoaded = false;

private:
  // Called by the graphics on creation and on every resize, and counts each call so a test can see
  // that a resize ran it.
  void Layout(IGraphics& g)
  {
    ++layouts;
    // After the first run controls exist, so later runs return here and nothing is attached twice.
    if (g.NControls() > 0)
      return; // the controls keep their places on resize
    g.AttachCornerResizer(EUIResizerMode::Size, true, COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, 20.f);
    // The fonts are loaded before the title that uses the bold face is attached, and the results
    // are kept for the font test.
    regularLoaded = g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    boldLoaded = g.LoadFont("Roboto-Bold", "Roboto-Bold.ttf");
    g.AttachPanelBackground(IPattern(kDark));
    // The drop area spans y 300..620 across the full width and is attached before the knob that
    // overlaps it.
    g.AttachControl(new DropRecorder(IRECT(0, 300, 1024, 620)), kDropArea);
    // The panel ignores the mouse, so neither pointer events nor drops over it are taken by it.
    g.AttachControl(new IPanelControl(IRECT(10, 10, 110, 60), kGold), kPanel)->SetIgnoreMouse(true);
    g.AttachControl(new ILambdaControl(IRECT(120, 10, 220, 60),
                                       [](ILambdaControl*, IGraphics& gr, IRECT& r) { gr.FillRoundRect(kBlue, r, 6.f); },
                                       100, false, false, kNoParameter, true),
                    kCard);
    g.AttachControl(new ITextControl(IRECT(10, 80, 300, 140), "MOKAN",
                                     IText(44.f, COLOR_WHITE, "Roboto-Bold", EAlign::Near, EVAlign::Middle)),
                    kTitle);
    g.AttachControl(new IBitmapControl(IRECT(910, 471, 990, 551), g.LoadBitmap("logo.png", 1, false, 0)), kLogo);
    // The lambda counts presses for the click test.
    g.AttachControl(new IVButtonControl(IRECT(400, 10, 560, 48), [this](IControl*) { ++buttonPresses; },
                                        "LOAD SAMPLE",
                                        Bare(kDarkGrey, kDarkGrey, kGold, COLOR_BLACK).WithRoundness(0.3f)),
                    kButton);
    g.AttachControl(new IVKnobControl(IRECT(600, 10, 700, 110), 1, "RATE",
                                      Bare(IColor(255, 122, 104, 40), kGold, IColor(255, 74, 58, 16), kGold), true),
                    kKnob);
    g.AttachControl(new IVSliderControl(IRECT(600, 150, 800, 174), 0, "", Bare(kGold, COLOR_LIGHT_GRAY, kSteel, kGold),
                                        true, EDirection::Horizontal, 4.0, 8.f, 2.f),
                    kSlider);
    g.AttachControl(new IVTabSwitchControl(IRECT(820, 10, 1000, 60), 2, {"HIGH", "LOW"}, "QUALITY",
                                           Bare(kDarkGrey, COLOR_LIGHT_GRAY, kSteel, kSteel).WithRoundness(0.3f)),
                    kTabs);
    // A knob over part of the drop area: it takes drops there and does nothing with them.
    g.AttachControl(new IVKnobControl(IRECT(400, 400, 480, 480), kNoParameter, "", Bare(kDarkGrey, kGold, kSteel, kGold)));
  }
};

class EditorWindowTest : public ::testing::Test
{
protected:
  // Opens the editor's window through the installed platform services, and fails at once if the
  // window, its graphics or its X11 platform window is missing.
  void SetUp() override
  {
    MOKAN_SKIP_WITHOUT_DISPLAY();
    InstallPlatformServices();
    ASSERT_NE(mEditor.OpenWindow(nullptr), nullptr);
    mGraphics = mEditor.GetUI();
    ASSERT_NE(mGraphics, nullptr);
    mWindow = X11PlatformWindow::Of(*mGraphics);
    ASSERT_NE(mWindow, nullptr);
  }

  X11GLWindow& Native() { return mWindow->GetNativeWindow(); }
  ::Window WindowId() { return Native().GetWindow(); }

  // Passes done to PumpUntil with the native window; the tests assert the result.
  bool Pump(const std::function<bool()>& done) { return mokan::test::PumpUntil(Native(), done); }

  // Takes a snapshot of the window's pixels together with the width in use at that moment. At and
  // AnyPixelIn read only this snapshot, so a test must capture after reaching the state it checks.
  void Capture()
  {
    mPixels = mWindow->CaptureFrame();
    mWidth = mGraphics->Width();
  }

  // Pixels are 4 bytes each, stored row by row with mWidth pixels per row, and the first three
  // bytes are read as red, green and blue. For (2, 1) in a 1024-wide frame the offset is (1 * 1024
  // + 2) * 4 = 4104.
  Rgb At(int x, int y) const
  {
    const std::uint8_t* p = &mPixels[(static_cast<std::size_t>(y) * mWidth + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }

  static Rgb Of(const IColor& c) { return {c.R, c.G, c.B}; }

  // Scans the half-open rectangle, with its edges truncated to whole pixels, for an exact match of
  // the colour's red, green and blue.
  bool AnyPixelIn(const IRECT& r, const IColor& colour) const
  {
    for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
      for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
        if (At(x, y) == Of(colour))
          return true;
    return false;
  }

  // Returns null when the control under the tag is not a T.
  template <typename T>
  T* Control(int tag)
  {
    return dynamic_cast<T*>(mGraphics->GetControlWithTag(tag));
  }

  TestEditor mEditor;
  IGraphics* mGraphics = nullptr;
  X11PlatformWindow* mWindow = nullptr;
  std::vector<std::uint8_t> mPixels;
  int mWidth = 0;
};

TEST_F(EditorWindowTest, EveryKindOfControlDrawsItsColoursWhereExpected)
{
  Capture();
  EXPECT_EQ(At(5, 250), Of(kDark)) << "window background";
  EXPECT_EQ(At(60, 35), Of(kGold)) << "panel";
  EXPECT_EQ(At(170, 35), Of(kBlue)) << "lambda card";
  // (120, 10) is the card's own top left corner, cut away by its 6-pixel rounding.
  EXPECT_EQ(At(120, 10), Of(kDark)) << "the card's rounded corner";
  EXPECT_EQ(At(405, 29), Of(kDarkGrey)) << "button body";
  EXPECT_EQ(At(910 + 65, 471 + 20), Of(kBlue)) << "logo dot";
  EXPECT_EQ(At(910 + 17, 471 + 58), Of(kGold)) << "logo bar";
  EXPECT_EQ(At(910, 471), Of(kDark)) << "logo's transparent corner";

  // Knob at its maximum: handle in the middle, value arc through 12 o'clock.
  auto* knob = Control<IVKnobControl>(kKnob);
  ASSERT_NE(knob, nullptr);
  const IRECT w = knob->GetWidgetBounds();
  EXPECT_EQ(At(static_cast<int>(w.MW()), static_cast<int>(w.MH())), (Rgb{122, 104, 40})) << "knob handle";
  EXPECT_EQ(At(static_cast<int>(w.MW()), static_cast<int>(w.T) + 1), Of(kGold)) << "knob value arc";

  // Slider at 50 %: gold handle in the middle, gold fill on its left only.
  auto* slider = Control<IVSliderControl>(kSlider);
  ASSERT_NE(slider, nullptr);
  const IRECT s = slider->GetWidgetBounds();
  EXPECT_EQ(At(static_cast<int>(s.MW()), static_cast<int>(s.MH())), Of(kGold)) << "slider handle";
  EXPECT_TRUE(AnyPixelIn(IRECT(s.L + 12, s.T, s.L + 40, s.B), kGold)) << "filled track";
  EXPECT_FALSE(AnyPixelIn(IRECT(s.R - 40, s.T, s.R - 12, s.B), kGold)) << "unfilled track";

  // Tabs: the selected one light, the other dark grey.
  auto* tabs = Control<IVTabSwitchControl>(kTabs);
  ASSERT_NE(tabs, nullptr);
  const IRECT t0 = tabs->GetTabRECT(0), t1 = tabs->GetTabRECT(1);
  EXPECT_EQ(At(static_cast<int>(t0.L) + 5, static_cast<int>(t0.MH())), Of(COLOR_LIGHT_GRAY)) << "selected tab";
  EXPECT_EQ(At(static_cast<int>(t1.R) - 5, static_cast<int>(t1.MH())), Of(kDarkGrey)) << "other tab";
}

TEST_F(EditorWindowTest, TextIsDrawnWithTheEmbeddedRobotoFaces)
{
  EXPECT_TRUE(mEditor.regularLoaded);
  EXPECT_TRUE(mEditor.boldLoaded);
  EXPECT_TRUE(mGraphics->GetBackend().HasFont("Roboto-Regular"));
  EXPECT_TRUE(mGraphics->GetBackend().HasFont("Roboto-Bold"));

  const IText title(44.f, COLOR_WHITE, "Roboto-Bold", EAlign::Near, EVAlign::Middle);
  IRECT bounds(10, 80, 300, 140);
  // bounds is passed by reference, and afterwards the pixel checks use it as the title's drawn
  // area.
  const float boldWidth = mGraphics->MeasureText(title, "MOKAN", bounds);
  IRECT regularBounds(10, 80, 300, 140);
  const float regularWidth = mGraphics->MeasureText(title.WithFont("Roboto-Regular"), "MOKAN", regularBounds);
  // The bold measurement being wider shows that the two faces differ.
  EXPECT_GT(boldWidth, regularWidth);

  Capture();
  EXPECT_TRUE(AnyPixelIn(bounds, COLOR_WHITE)) << "the title's glyphs";
  // From two pixels right of the measured text up to x 300, the end of the title's rectangle, no
  // white may appear.
  EXPECT_FALSE(AnyPixelIn(IRECT(bounds.R + 2, 80, 300, 140), COLOR_WHITE)) << "nothing past the title";
}

TEST_F(EditorWindowTest, ClicksAndWheelReachTheControlsThroughTheWindow)
{
  InputSender input(WindowId());
  // (480, 29) lies inside the button at 400..560 by 10..48.
  input.Press(Button1, 480, 29);
  input.Release(Button1, 480, 29, Button1Mask);
  ASSERT_TRUE(Pump([&] { return mEditor.buttonPresses == 1; }));

  auto* knob = Control<IVKnobControl>(kKnob);
  ASSERT_NE(knob, nullptr);
  const IRECT w = knob->GetWidgetBounds();
  const double before = mEditor.GetParam(1)->Value();
  // Button 5 is the X11 wheel-down button; over the knob it lowers Rate from its maximum.
  input.Press(Button5, static_cast<int>(w.MW()), static_cast<int>(w.MH()));
  ASSERT_TRUE(Pump([&] { return mEditor.GetParam(1)->Value() < before; }));

  // The second tab, clicked, selects LOW.
  auto* tabs = Control<IVTabSwitchControl>(kTabs);
  const IRECT low = tabs->GetTabRECT(1);
  input.Press(Button1, static_cast<int>(low.MW()), static_cast<int>(low.MH()));
  input.Release(Button1, static_cast<int>(low.MW()), static_cast<int>(low.MH()), Button1Mask);
  // Parameter 2 is the enum, and index 1 is its second item.
  ASSERT_TRUE(Pump([&] { return mEditor.GetParam(2)->Int() == 1; }));
}

TEST_F(EditorWindowTest, TypedTextReachesAnOpenTextEntry)
{
  auto* knob = Control<IVKnobControl>(kKnob);
  ASSERT_NE(knob, nullptr);
  const IRECT w = knob->GetWidgetBounds();
  InputSender input(WindowId());
  // The right button opens the editable knob's text entry.
  input.Press(Button3, static_cast<int>(w.MW()), static_cast<int>(w.MH()));
  input.Release(Button3, static_cast<int>(w.MW()), static_cast<int>(w.MH()), Button3Mask);
  ASSERT_TRUE(Pump([&] { return mGraphics->IsTextEntryOpen(); }));

  Display* display = input.GetDisplay();
  // Control+A selects the entry's whole text so 7 replaces it, and Return commits 7, which lies
  // inside Rate's 0..10.
  input.Key(XKeysymToKeycode(display, XK_a), ControlMask);
  input.Key(XKeysymToKeycode(display, XK_7));
  input.Key(XKeysymToKeycode(display, XK_Return));
  ASSERT_TRUE(Pump([&] { return !mGraphics->IsTextEntryOpen(); }));
  EXPECT_DOUBLE_EQ(mEditor.GetParam(1)->Value(), 7.0);
}

TEST_F(EditorWindowTest, ADropReachesTheControlUnderThePoint)
{
  auto* area = Control<DropRecorder>(kDropArea);
  ASSERT_NE(area, nullptr);
  struct Replies
  {
    bool accepted = false; // the status while dragging over the point
    bool done = false;     // the finish after the drop
  };
  // Runs one XDND drag offering only text/uri-list. It enters, moves to (x, y), waits for the
  // window's status reply, drops, waits for the finish reply, and reports bit 0 of each reply's
  // flags.
  auto dropAt = [&](const char* data, int x, int y) {
    DragSource source(data);
    source.Enter(WindowId(), {"text/uri-list"});
    source.Position(WindowId(), x, y);
    EXPECT_TRUE(Pump([&] {
      source.Pump();
      return source.status.has_value();
    }));
    source.Drop(WindowId());
    EXPECT_TRUE(Pump([&] {
      source.Pump();
      return source.finished.has_value();
    }));
    Replies replies;
    replies.accepted = source.status && (source.status->flags & 1) != 0;
    replies.done = source.finished && (source.finished->flags & 1) != 0;
    return replies;
  };

  // The %20 in the URI comes back as a space in the dropped path.
  Replies replies = dropAt("file:///home/user/My%20Samples/riser.aiff\r\n", 100, 350);
  EXPECT_TRUE(replies.accepted);
  EXPECT_TRUE(replies.done);
  EXPECT_THAT(area->drops, ::testing::ElementsAre("/home/user/My Samples/riser.aiff"));

  replies = dropAt("file:///tmp/on-the-knob.wav\r\n", 440, 440);
  EXPECT_FALSE(replies.accepted) << "the knob does nothing with a drop";
  EXPECT_FALSE(replies.done);
  replies = dropAt("file:///tmp/on-the-panel.wav\r\n", 60, 35); // ignores the mouse: nothing beneath takes it
  EXPECT_FALSE(replies.accepted);
  // This is not a file URI, so no path is delivered, although the area accepted while the drag
  // hovered over it.
  replies = dropAt("https://example.com/remote.wav\r\n", 100, 350);
  EXPECT_TRUE(replies.accepted) << "the drop area takes files, which the drag turns out not to hold";
  EXPECT_FALSE(replies.done);
  EXPECT_EQ(area->drops.size(), 1u) << "the knob swallows its drop; remote files are refused";
}

TEST_F(EditorWindowTest, TheCornerHandleResizesWithinTheLimits)
{
  InputSender input(WindowId());
  // Presses 5 pixels in from the bottom right corner, inside the 20-pixel handle, then moves in
  // two steps before releasing.
  auto dragCorner = [&](int dx, int dy) {
    const int x = mGraphics->Width() - 5, y = mGraphics->Height() - 5;
    input.Press(Button1, x, y);
    input.Move(x + dx / 2, y + dy / 2, Button1Mask);
    input.Move(x + dx, y + dy, Button1Mask);
    input.Release(Button1, x + dx, y + dy, Button1Mask);
  };
  // Reads the X window's own size, which can differ from the graphics size until the window
  // follows.
  auto windowSize = [&] {
    XWindowAttributes attributes;
    XGetWindowAttributes(Native().GetDisplay(), WindowId(), &attributes);
    return std::array<int, 2>{attributes.width, attributes.height};
  };

  const int layoutsBefore = mEditor.layouts;
  dragCorner(200, 100);
  // +200 and +100 from 1024x620.
  ASSERT_TRUE(Pump([&] { return mGraphics->Width() == 1224 && mGraphics->Height() == 720; }));
  // The X window may follow later than the graphics, so it is waited for before its size is
  // checked.
  Pump([&] { return windowSize() == std::array<int, 2>{1224, 720}; });
  EXPECT_EQ(windowSize(), (std::array<int, 2>{1224, 720}));
  EXPECT_GT(mEditor.layouts, layoutsBefore) << "layout runs again on resize";

  // From 1224x720 this drag would reach 524x320, below the minimum, so 800x620 is expected.
  dragCorner(-700, -400);
  ASSERT_TRUE(Pump([&] { return mGraphics->Width() == 800 && mGraphics->Height() == 620; }));
  Pump([&] { return windowSize() == std::array<int, 2>{800, 620}; });
  EXPECT_EQ(windowSize(), (std::array<int, 2>{800, 620})) << "clamped to the smallest size";

  // After the resize the whole window is drawn at its new size.
  Capture();
  // (790, 300) is near the right edge of the 800-wide window, where only the dark background is
  // drawn.
  EXPECT_EQ(At(790, 300), Of(kDark));
}

TEST_F(EditorWindowTest, AHostResizeIsFollowedByTheGraphics)
{
  InputSender host(WindowId());
  // Resizes the X window from outside the graphics, as a host would; the graphics must take the
  // new size from the window's events.
  XResizeWindow(host.GetDisplay(), WindowId(), 1100, 700);
  XFlush(host.GetDisplay());
  ASSERT_TRUE(Pump([&] { return mGraphics->Width() == 1100 && mGraphics->Height() == 700; }));
}

TEST_F(EditorWindowTest, FileDialogsRunForTheWindowAndReportOnItsLoop)
{
  mokan::test::TempDir folder;
  const std::string program = WriteDialogThatChoosesAFile(folder);

  WDL_String name, path("/x");
  std::string chosenName, chosenFolder;
  bool done = false;
  // The call returns before the dialog program answers, and the callback runs later on the
  // window's loop during Pump.
  PromptForFileWithZenity(name, path, EFileAction::Open, "wav aif aiff",
                          [&](const WDL_String& fileName, const WDL_String& folderName) {
                            chosenName = fileName.Get();
                            chosenFolder = folderName.Get();
                            done = true;
                          },
                          program);
  EXPECT_FALSE(done) << "the dialog runs alongside the window";
  EXPECT_EQ(mWindow->NOpenFileDialogs(), 1);
  ASSERT_TRUE(Pump([&] { return done; }));
  // The callback receives the printed path as the file name and the starting folder /x as the
  // folder.
  EXPECT_EQ(chosenName, "/x/chosen.wav");
  EXPECT_EQ(chosenFolder, "/x");
  EXPECT_EQ(mWindow->NOpenFileDialogs(), 0);
}

// Counts the times it is drawn.
class DrawCounter : public IControl
{
public:
  DrawCounter() : IControl(IRECT(0, 0, 4, 4)) {}
  void Draw(IGraphics&) override { ++draws; }
  int draws = 0;
};

// Unmapped (iconified, or hidden with the host window it lies in), the
// window draws nothing, however dirty; file dialogs still report. Mapped
// again, it draws at once.
TEST_F(EditorWindowTest, DrawsOnlyWhileItCanBeSeen)
{
  // Attached after the layout has run, so it is drawn by frames like any other control.
  auto* counter = new DrawCounter();
  mGraphics->AttachControl(counter);
  ASSERT_TRUE(Native().CanBeSeen());
  ASSERT_TRUE(Pump([&] { return counter->draws > 0; })) << "drawn by the frame timer";

  InputSender other(WindowId());
  // Unmapping the window through a second X connection makes CanBeSeen false once the event
  // arrives.
  XUnmapWindow(other.GetDisplay(), WindowId());
  XSync(other.GetDisplay(), False);
  ASSERT_TRUE(Pump([&] { return !Native().CanBeSeen(); }));
  const int draws = counter->draws;
  // Marked dirty so that a visible window would draw it on the next frame.
  counter->SetDirty(false);

  mokan::test::TempDir folder;
  const std::string program = WriteDialogThatChoosesAFile(folder);
  WDL_String name, path("/x");
  bool done = false;
  PromptForFileWithZenity(name, path, EFileAction::Open, "wav", [&](const WDL_String&, const WDL_String&) { done = true; },
                          program);
  ASSERT_TRUE(Pump([&] { return done; })) << "a dialog's answer arrives while the window is hidden";
  // A frame would be drawn within 17 ms; look for a while longer.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // Keeps the window's loop running for the whole 300 ms.
  while (std::chrono::steady_clock::now() < until)
    Native().RunOnce(10);
  EXPECT_EQ(counter->draws, draws) << "nothing is drawn while the window cannot be seen";

  XMapWindow(other.GetDisplay(), WindowId());
  XSync(other.GetDisplay(), False);
  // Mapping the window again must bring a draw without any further change.
  ASSERT_TRUE(Pump([&] { return counter->draws > draws; })) << "mapped again, it draws";
  EXPECT_TRUE(Native().CanBeSeen());
}

} // namespace
} // namespace iplug::igraphics
