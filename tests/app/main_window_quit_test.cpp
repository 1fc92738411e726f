// PostQuitMessage ends the loop of the window whose procedure asks for it, and only that one:
// windows made later in the same process, or still running around it, go on dispatching.
#include "framework/app/AppMainWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Messages of the test's own (above the system's, as WM_USER on Windows).
constexpr UINT kQuitWith = 0x0401;    // wParam: the exit code
constexpr UINT kRecord = 0x0402;      // recorded, nothing else
constexpr UINT kSendToOther = 0x0403; // lParam: the window to send kQuitWith 7 to

// What the procedure saw, for every window, in order: "<message> <wParam>".
std::vector<std::string> gSeen;

INT_PTR RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg)
  {
    case kQuitWith: PostQuitMessage(static_cast<int>(wParam)); break;
    case kSendToOther: SendMessage(reinterpret_cast<HWND>(lParam), kQuitWith, 7, 0); break;
    case WM_INITDIALOG: return 1;
    default: break;
  }
  gSeen.push_back(std::to_string(msg) + " " + std::to_string(wParam));
  return 0;
}

std::string Seen(UINT msg, WPARAM wParam) { return std::to_string(msg) + " " + std::to_string(wParam); }

TEST(MainWindowQuit, OneWindowsQuitLeavesLaterWindowsDispatching)
{
  gSeen.clear();
  {
    iplug::AppMainWindow first(&RecordingProc);
    first.Post(kQuitWith, 3, 0);
    EXPECT_EQ(first.Run(), 3) << "the loop ends with the code its own procedure gave";
    EXPECT_TRUE(first.QuitRequested());
  }

  iplug::AppMainWindow second(&RecordingProc);
  EXPECT_FALSE(second.QuitRequested());
  second.Post(kRecord, 1, 0);
  second.Post(kRecord, 2, 0);
  second.DispatchPosted();
  EXPECT_EQ(gSeen, (std::vector<std::string>{Seen(kQuitWith, 3), Seen(kRecord, 1), Seen(kRecord, 2)}))
      << "a window made after another quit still gets its messages";

  second.Post(kRecord, 4, 0);
  second.Post(kQuitWith, 5, 0);
  second.Post(kRecord, 6, 0);
  EXPECT_EQ(second.Run(), 5);
  EXPECT_EQ(gSeen.back(), Seen(kQuitWith, 5)) << "nothing is dispatched after the window's own quit";
}

TEST(MainWindowQuit, AQuitFromASentMessageEndsTheWindowItWasSentTo)
{
  gSeen.clear();
  iplug::AppMainWindow outer(&RecordingProc);
  iplug::AppMainWindow inner(&RecordingProc);
  outer.Send(kSendToOther, 0, reinterpret_cast<LPARAM>(inner.Handle()));
  EXPECT_TRUE(inner.QuitRequested());
  EXPECT_FALSE(outer.QuitRequested()) << "the sender runs on";

  outer.Post(kRecord, 8, 0);
  outer.DispatchPosted();
  EXPECT_EQ(gSeen.back(), Seen(kRecord, 8));
}

TEST(MainWindowQuit, OutsideAnyProcedureItEndsNothing)
{
  iplug::AppMainWindow window(&RecordingProc);
  PostQuitMessage(9);
  EXPECT_FALSE(window.QuitRequested());
  window.Post(kQuitWith, 2, 0);
  EXPECT_EQ(window.Run(), 2) << "the exit code is the window's own, not the stray one";
}

} // namespace
