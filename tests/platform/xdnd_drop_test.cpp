// File drops by XDND: a second X connection plays the drag source (another program), speaking the
// protocol to the window and serving the dropped data when asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/platform/X11GLWindow.h"
#include "tests/platform/x_test_support.h"
#include "tests/platform/xdnd_drag_source.h"

#include <optional>
#include <string>
#include <vector>

namespace iplug::igraphics {
namespace {

using mokan::test::DragSource;
using mokan::test::PumpUntil;
using mokan::test::RecordingListener;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Owns one window and the listener that records what reaches it. The listener is declared first
// because the window is created from it, and members are destroyed in reverse order.
struct DropTarget
{
  RecordingListener listener;
  std::unique_ptr<X11GLWindow> window;

  DropTarget()
  {
    std::string error;
    // Create reports failure by returning null and filling error, which this expectation prints.
    // Each test then stops at its own ASSERT on the window.
    window = X11GLWindow::Create(mokan::test::QuietWindowOptions(6), listener, &error);
    EXPECT_NE(window, nullptr) << error;
  }

  // Alternates between the window's event processing and the source connection's, so each side
  // sees the other's client messages and selection requests. It returns what PumpUntil returns for
  // done, and every caller asserts it true.
  bool Exchange(DragSource& source, const std::function<bool()>& done)
  {
    return PumpUntil(*window, [&] {
      source.Pump();
      return done();
    });
  }
};

TEST(XdndDrop, ADroppedFileReachesTheListenerDecodedAtTheDropPoint)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  DropTarget target;
  ASSERT_TRUE(target.window);
  const ::Window window = target.window->GetWindow();
  // Two URIs in text/uri-list form, CRLF-separated. Only the first is expected at the listener:
  // %20 is decoded to a space, and the other escapes become the raw bytes shown in the final
  // expectation.
  DragSource source("file:///tmp/Kick%2001%20%E2%80%94%20take.wav\r\nfile:///tmp/second.wav\r\n");

  // text/uri-list is offered second, so the window must search the offered list rather than take
  // the first type.
  source.Enter(window, {"text/plain", "text/uri-list"});
  source.Position(window, 10, 10);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
  // Bit 0 of the XDND status flags is the accept bit, and the replied action must be copy.
  EXPECT_EQ(source.status->flags & 1, 1) << "accepted";
  EXPECT_EQ(source.status->action, source.CopyAction());

  // Clearing the earlier reply makes the next wait see only the status that answers the new
  // position.
  source.status.reset();
  source.Position(window, 300, 200);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
  // The drop triggers the one selection request counted below. The listener gets the last
  // position, 300 200, not the first.
  source.Drop(window);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.finished.has_value(); }));

  EXPECT_EQ(source.dataRequests, 1);
  EXPECT_EQ(source.finished->flags & 1, 1) << "drop reported as done";
  EXPECT_EQ(source.finished->action, source.CopyAction());
  EXPECT_THAT(target.listener.events, ElementsAre("drop /tmp/Kick 01 \xE2\x80\x94 take.wav 300 200"));
}

TEST(XdndDrop, ATypeListLongerThanThreeIsReadFromTheSource)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  DropTarget target;
  ASSERT_TRUE(target.window);
  const ::Window window = target.window->GetWindow();
  DragSource source("file:///tmp/a.aif\r\n");

  // Five types are more than an XdndEnter message carries inline, so the window must fetch the
  // list from the source's type-list property to find text/uri-list at its end.
  source.Enter(window, {"text/plain", "UTF8_STRING", "STRING", "TEXT", "text/uri-list"});
  source.Position(window, 50, 60);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
  EXPECT_EQ(source.status->flags & 1, 1);
  source.Drop(window);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.finished.has_value(); }));
  EXPECT_THAT(target.listener.events, ElementsAre("drop /tmp/a.aif 50 60"));
}

TEST(XdndDrop, DropsWithoutALocalFileAreRefused)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  // Every entry must be refused: a non-file scheme, a file URI naming another host, a
  // percent-escaped NUL byte, and no data at all.
  const char* refused[] = {"http://example.com/a.wav\r\n", "file://otherhost.invalid/tmp/a.wav\r\n",
                           "file:///tmp/nul%00.wav\r\n", ""};
  for (const char* data : refused)
  {
    // A fresh window and listener per case, so an event from one case cannot spoil the IsEmpty
    // check of the next.
    DropTarget target;
    ASSERT_TRUE(target.window);
    const ::Window window = target.window->GetWindow();
    DragSource source(data);
    source.Enter(window, {"text/uri-list"});
    source.Position(window, 20, 20);
    ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
    source.Drop(window);
    ASSERT_TRUE(target.Exchange(source, [&] { return source.finished.has_value(); })) << data;
    // Bit 0 clear in XdndFinished reports the drop as not performed.
    EXPECT_EQ(source.finished->flags & 1, 0) << data;
    EXPECT_THAT(target.listener.events, IsEmpty()) << data;
  }
}

TEST(XdndDrop, DragsThatOfferNoUriListAreDeclinedWithoutAskingForData)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  DropTarget target;
  ASSERT_TRUE(target.window);
  const ::Window window = target.window->GetWindow();
  DragSource source("file:///tmp/a.wav\r\n");

  // Neither offered type is text/uri-list, so the reply refuses with action None. The drop then
  // finishes without a selection conversion, which dataRequests staying 0 shows.
  source.Enter(window, {"text/plain", "UTF8_STRING"});
  source.Position(window, 20, 20);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.status.has_value(); }));
  EXPECT_EQ(source.status->flags & 1, 0) << "not accepted";
  EXPECT_EQ(source.status->action, static_cast<Atom>(None));
  source.Drop(window);
  ASSERT_TRUE(target.Exchange(source, [&] { return source.finished.has_value(); }));
  EXPECT_EQ(source.finished->flags & 1, 0);
  EXPECT_EQ(source.dataRequests, 0);
  EXPECT_THAT(target.listener.events, IsEmpty());
}

} // namespace
} // namespace iplug::igraphics
