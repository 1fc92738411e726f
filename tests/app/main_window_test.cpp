// The application's main window in the test process: the editor in it, the picture of it, the
// time-stamped picture command, the menu's keys, the Preferences panel, and the no-device mode
// rendering and exporting like the plug-in does in a host.
#include "tests/app/app_test_support.h"

#include "app/WindowScreenshot.h"
#include "framework/app/AppMenuLayer.h"
#include "framework/app/AppSettings.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/graphics/IMessageBoxOverlay.h"
#include "plugin/export_job_registry.h"
#include "plugin/version.h"
#include "tests/plugin/mokan_test_access.h"

#include <sndfile.h>

// Xlib last: its macros (None, Status, Bool) clash with names in the headers above.
#include "framework/platform/X11GLWindow.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace mokan::test;
using iplug::igraphics::IKeyPress;

// Answers of the message boxes the window code asks, recorded.
struct BoxLog
{
  static inline std::vector<std::string> captions;
  static inline std::vector<std::string> texts;
  static inline int answer = IDNO;
  static int Answer(const char* text, const char* caption, UINT)
  {
    texts.push_back(text);
    captions.push_back(caption);
    return answer;
  }
  BoxLog(int answerWith)
  {
    captions.clear();
    texts.clear();
    answer = answerWith;
    iplug::win32::SetMessageBoxAnswerer(&BoxLog::Answer);
  }
  ~BoxLog() { iplug::win32::SetMessageBoxAnswerer(nullptr); }
};

TEST(MainWindow, ShowsTheEditorAtItsSizeAndThePictureMatchesIt)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app;
  ASSERT_NE(app.Editor(), nullptr);
  EXPECT_EQ(iplug::gHWND, app.Window());
  RECT client = {};
  ASSERT_TRUE(GetClientRect(app.Window(), &client));
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 620);
  // The window has shown a frame of the editor.
  ASSERT_TRUE(app.PumpUntil([&] { return !app.Editor()->IsDirty(); }));
  // It is centred on the screen and offers the editor's size range to the window manager.
  {
    iplug::igraphics::X11GLWindow* native = app.MainWindow().NativeWindow();
    ASSERT_NE(native, nullptr);
    Display* display = native->GetDisplay();
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, native->GetWindow(), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, std::max(0, (DisplayWidth(display, DefaultScreen(display)) - 1024) / 2));
    EXPECT_EQ(y, std::max(0, (DisplayHeight(display, DefaultScreen(display)) - 620) / 2));
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, native->GetWindow(), &hints, &supplied));
    EXPECT_EQ(hints.min_width, 800);
    EXPECT_EQ(hints.min_height, 620);
    EXPECT_EQ(hints.max_width, 8192);
    EXPECT_EQ(hints.max_height, 8192);
  }

  const std::string path = app.Folder().file("print.png");
  ASSERT_TRUE(SaveWindowScreenshot(app.Window(), path.c_str()));
  const auto picture = LoadPng(path);
  ASSERT_TRUE(picture.has_value());
  ExpectEditorPicture(*picture);
  EXPECT_FALSE(SaveWindowScreenshot(app.Window(), app.Folder().file("no/such/folder/x.png").c_str()));
  EXPECT_FALSE(fs::exists(app.Folder().file("no/such/folder/x.png")));
  EXPECT_FALSE(SaveWindowScreenshot(nullptr, app.Folder().file("x.png").c_str()));
  EXPECT_FALSE(SaveWindowScreenshot(app.Window(), nullptr));
}

TEST(MainWindow, WithoutTheGlReadBackThePictureIsCopiedFromTheWindow)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app;
  iplug::igraphics::X11GLWindow* native = app.MainWindow().NativeWindow();
  ASSERT_NE(native, nullptr);
  // XGetImage copies what the screen shows, and other tests' windows on the same X server may
  // cover ours for a moment: raise it, let it draw again, copy; a few tries. A copy that is wrong
  // in itself (colours swapped, rows shifted) fails every try.
  std::optional<Picture> picture;
  for (int attempt = 0; attempt < 10 && !(picture && MatchesEditorPicture(*picture)); ++attempt)
  {
    XRaiseWindow(native->GetDisplay(), native->GetWindow());
    XSync(native->GetDisplay(), False);
    app.Editor()->SetAllControlsDirty();
    ASSERT_TRUE(app.PumpUntil([&] { return !app.Editor()->IsDirty(); }));
    iplug::win32::SetPrintWindowFails(true);
    const std::string path = app.Folder().file("blit.png");
    const bool saved = SaveWindowScreenshot(app.Window(), path.c_str());
    iplug::win32::SetPrintWindowFails(false);
    ASSERT_TRUE(saved);
    picture = LoadPng(path);
    ASSERT_TRUE(picture.has_value());
  }
  ExpectEditorPicture(*picture);
}

TEST(MainWindow, SaveScreenshotCommandWritesATimeStampedPictureAndOpensItOnYes)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app;
  // TMPDIR without a trailing separator: the picture still goes inside it.
  const std::string folder = app.Folder().file("pictures");
  fs::create_directories(folder);
  ScopedEnv tmpdir("TMPDIR", folder.c_str());
  // The opener records its arguments.
  const std::string opener = app.Folder().file("opener.sh");
  const std::string openedLog = app.Folder().file("opened.txt");
  std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << openedLog << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  iplug::win32::SetShellOpenProgram(opener.c_str());

  {
    BoxLog boxes(IDYES);
    SendMessage(app.Window(), WM_COMMAND, mokan::ID_SAVE_SCREENSHOT, 0);
    ASSERT_EQ(boxes.captions.size(), 1u);
    EXPECT_EQ(boxes.captions[0], "Screenshot Saved");
  }
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(folder))
    pictures.push_back(entry.path());
  ASSERT_EQ(pictures.size(), 1u);
  const std::string name = pictures[0].filename().string();
  EXPECT_EQ(name.rfind("MOKAN_screenshot_", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("MOKAN_screenshot_20260101_120000.png").size()) << name;
  EXPECT_EQ(BoxLog::texts[0], "Screenshot saved to:\n" + pictures[0].string() + "\n\nOpen it?");
  ASSERT_TRUE(app.PumpUntil([&] { return fs::exists(openedLog) && !ReadFile(openedLog).empty(); }));
  EXPECT_EQ(ReadFile(openedLog), pictures[0].string() + "\n") << "the path is the opener's one argument";
  const auto picture = LoadPng(pictures[0].string());
  ASSERT_TRUE(picture.has_value());
  ExpectEditorPicture(*picture);

  // No: the picture stays, nothing is opened.
  fs::remove(openedLog);
  fs::remove(pictures[0]);
  {
    BoxLog boxes(IDNO);
    SendMessage(app.Window(), WM_COMMAND, mokan::ID_SAVE_SCREENSHOT, 0);
    EXPECT_EQ(boxes.captions, std::vector<std::string>{"Screenshot Saved"});
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(openedLog));
  iplug::win32::SetShellOpenProgram(nullptr);
}

TEST(MainWindow, SaveScreenshotCommandReportsAFailure)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app;
  ScopedEnv tmpdir("TMPDIR", app.Folder().file("missing-folder").c_str());
  BoxLog boxes(IDOK);
  SendMessage(app.Window(), WM_COMMAND, mokan::ID_SAVE_SCREENSHOT, 0);
  EXPECT_EQ(boxes.captions, std::vector<std::string>{"Error"});
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Failed to save screenshot"});
}

TEST(MainWindow, CtrlShiftSSavesAPictureThroughTheCommand)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app;
  const std::string folder = app.Folder().file("pictures/");
  fs::create_directories(folder);
  ScopedEnv tmpdir("TMPDIR", folder.c_str());
  BoxLog boxes(IDNO);
  IKeyPress key = IKeyPress::Text("s");
  key.C = key.S = true;
  app.PressKey(key);
  EXPECT_TRUE(boxes.captions.empty()) << "the command runs from the loop, not inside the key event";
  ASSERT_TRUE(app.PumpUntil([&] { return !boxes.captions.empty(); }));
  EXPECT_EQ(boxes.captions[0], "Screenshot Saved");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(MainWindow, ScreenshotTimerSavesThePictureAndEndsTheWindow)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app;
  const std::string path = app.Folder().file("timer.png");
  app.Host()->mScreenshotPath.Set(path.c_str());
  // What WM_INITDIALOG does in screenshot mode, then the 500 ms timer.
  ASSERT_EQ(SetTimer(app.Window(), mokan::IDT_SCREENSHOT, mokan::kScreenshotDelayMs, nullptr), mokan::IDT_SCREENSHOT);
  SendMessage(app.Window(), WM_TIMER, 77, 0); // another timer: ignored
  EXPECT_TRUE(IsWindow(app.Window()));
  ASSERT_TRUE(app.PumpUntil([&] { return !IsWindow(app.Window()); }));
  EXPECT_EQ(iplug::gHWND, nullptr);
  EXPECT_EQ(iplug::IPlugAPPHost::Instance(), nullptr) << "the window's end deleted the host";
  const auto picture = LoadPng(path);
  ASSERT_TRUE(picture.has_value());
  ExpectEditorPicture(*picture);
}

TEST(MainWindow, QuitAboutAndPreferencesAreReachedByKeysAndTheMenu)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app;
  iplug::AppMenuLayer* menu = app.Host()->GetMenuLayer();
  ASSERT_NE(menu, nullptr);
  iplug::igraphics::IGraphics& g = *app.Editor();

  // The menu button opens the menu; its items post their commands.
  const auto button = menu->MenuButtonRect(g);
  g.OnMouseDown(button.MW(), button.MH(), {});
  g.OnMouseUp(button.MW(), button.MH(), {});
  ASSERT_TRUE(menu->IsMenuOpen());
  const int about = 1; // Preferences..., About MOKAN, Save Window Picture, Quit
  const auto item = menu->MenuItemRect(g, about);
  g.OnMouseDown(item.MW(), item.MH(), {});
  g.OnMouseUp(item.MW(), item.MH(), {});
  EXPECT_FALSE(menu->IsMenuOpen());
  ASSERT_TRUE(app.PumpUntil([&] { return g.GetMessageBox() != nullptr; }));
  EXPECT_EQ(g.GetMessageBox()->GetTitle(), "About MOKAN");
  EXPECT_EQ(g.GetMessageBox()->GetText(), std::string("MOKAN ") + mokan::kVersionString +
                                              "\nby Pelmor\n\nA riser from one sample: load a hit, play a MIDI note."
                                              "\nStandalone application for Linux (JACK, PulseAudio, ALSA).");
  g.OnKeyDown(IKeyPress(iplug::igraphics::EKey::Return));
  EXPECT_EQ(g.GetMessageBox(), nullptr);

  // Ctrl+, opens the Preferences panel; Escape cancels it.
  IKeyPress preferences = IKeyPress::Text(",");
  preferences.C = true;
  app.PressKey(preferences);
  ASSERT_TRUE(app.PumpUntil([&] { return menu->IsPreferencesOpen(); }));
  app.PressKey(IKeyPress(iplug::igraphics::EKey::Escape));
  EXPECT_FALSE(menu->IsPreferencesOpen());

  // Ctrl+Q quits: the window goes, and with it the host.
  IKeyPress quit = IKeyPress::Text("q");
  quit.C = true;
  app.PressKey(quit);
  ASSERT_TRUE(app.PumpUntil([&] { return !IsWindow(app.Window()); }));
  EXPECT_EQ(iplug::IPlugAPPHost::Instance(), nullptr);
}

TEST(MainWindow, ClosingTheWindowFromTheWindowManagerEndsTheLoop)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  AppHarness app;
  SendMessage(app.Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(app.Window()));
  EXPECT_EQ(iplug::IPlugAPPHost::Instance(), nullptr);
  // Messages to a destroyed window reach nobody.
  EXPECT_EQ(SendMessage(app.Window(), WM_COMMAND, iplug::ID_ABOUT, 0), 0);
  EXPECT_FALSE(PostMessage(app.Window(), WM_COMMAND, iplug::ID_ABOUT, 0));
}

} // namespace
